#include "platform/dos/packer/lz_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

TEST(LzPack, Streams) {
    struct Case {
        std::string bytes;
        std::vector<uint8_t> stream;
    } const cases[] = {
        // 0, a new match, then the count 256 (eight times 1 0, then 0): the
        // end.
        {"", {0x55, 0x55, 0x00}},
        // 1 0: a run of one literal; 1 and the count 256 after it: the end.
        {"a", {0xB5, 'a', 0x55, 0x40}},
        // A run of three (1 1 0), then a new match (1 after the run): the
        // high count 1 (0), the low byte of -3, the count 5 (1 0 1 1 0) for
        // six bytes that overlap the bytes they make.
        {"abcabcabc", {0xEA, 'a', 'b', 'c', 0xFD, 0xCA, 0xAA, 0xA0}},
        {"xyxyxy", {0xCB, 'x', 'y', 0xFE, 0x2A, 0xAA, 0x80}},
        // After the run "Y", 0 and the count 5: five bytes from the last
        // distance, 6.
        {"abcdeXabcdeYabcde", {0xF2, 'a', 'b', 'c', 'd', 'e', 'X', 0xFA, 0xA4, 'Y', 0xB2, 0xAA, 0xA8}},
        // Two near calls of 103h, at 100h and at 103h: both carry the target,
        // which repeats; the same for two near jumps.
        {std::string("\xE8\x00\x00\xE8\xFD\xFF", 6), {0xEA, 0xE8, 0x03, 0x01, 0xFD, 0x2A, 0xAA, 0x80}},
        {std::string("\xE9\x00\x00\xE9\xFD\xFF", 6), {0xEA, 0xE9, 0x03, 0x01, 0xFD, 0x2A, 0xAA, 0x80}},
        // A call at 100h to 0E9h: the target's low byte then stands for a
        // jump at 101h, whose operand (0) becomes 104h.
        {std::string("\xE8\xE6\xFF\x00\x00", 5), {0xDB, 0xE8, 0xE9, 0x04, 0x01, 0x00, 0x55, 0x54}},
    };
    for (const Case& tested : cases) {
        std::vector<uint8_t> bytes = bytes_of(tested.bytes);
        EXPECT_EQ(lz::pack(bytes), tested.stream) << tested.bytes;
        EXPECT_EQ(lz::unpack(tested.stream), bytes) << tested.bytes;
    }
}

// A pseudo-random byte sequence: hardly any match in it is worth taking.
std::vector<uint8_t> noise(size_t count) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = 12345;
    for (uint8_t& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}

TEST(LzPack, UnpacksToTheSameBytes) {
    std::vector<uint8_t> runs(20000, 0);
    std::vector<uint8_t> random = noise(30000);
    // The same 10 bytes exactly as far back as a match reaches, and one
    // byte further; the same where the distance's high count grows.
    auto repeated = [](size_t distance) {
        std::vector<uint8_t> bytes = noise(distance + 10);
        bytes.insert(bytes.end(), bytes.begin(), bytes.begin() + 10);
        return bytes;
    };
    std::vector<uint8_t> at_most = repeated(lz::MOST_DISTANCE);
    std::vector<uint8_t> too_far = repeated(lz::MOST_DISTANCE + 1);
    std::vector<uint8_t> low_byte_full = repeated(256);
    std::vector<uint8_t> next_high = repeated(257);
    // Calls and jumps up to the last byte, and operands that wrap around
    // the segment.
    std::vector<uint8_t> branches = {0xE8, 0xFF, 0xFF, 0xE9, 0x00, 0xFF, 0xE8, 0xE8, 0xE9, 0x01, 0xE8, 0xE9};
    std::vector<uint8_t> copies;
    for (int copy = 0; copy < 40; ++copy) copies.insert(copies.end(), branches.begin(), branches.end());
    std::vector<size_t> sizes;
    for (const std::vector<uint8_t>* bytes :
         {&runs, &random, &at_most, &too_far, &low_byte_full, &next_high, &branches, &copies}) {
        std::vector<uint8_t> stream = lz::pack(*bytes);
        EXPECT_EQ(lz::unpack(stream), *bytes) << bytes->size();
        sizes.push_back(stream.size());
    }
    // 1 0, a literal, 1 0, the byte 0FFh, the count 19998 (29 bits), then
    // 18 bits of end: seven bit bytes.
    EXPECT_EQ(sizes[0], 9u);
    EXPECT_LT(sizes[2], sizes[3]);
}

TEST(LzPack, MalformedStreams) {
    const std::vector<uint8_t> cases[] = {
        {},                                                // no end mark
        {0x80},                                            // a run of one literal without its byte
        {0x00, 0xFF},                                      // a match from before the first byte
        {0x80, 'a'},                                       // a repeated distance before any
        {0x55, 0x55, 0x80},                                // the high count 257
        {0xD5, 0x55, 0x55, 0x55, 0x00},                    // a run of 65536, past 16 bits
        {0xAF, 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0xCA, 0xAA, 0xA0},  // a match of 65536 bytes
    };
    for (const std::vector<uint8_t>& stream : cases) EXPECT_FALSE(lz::unpack(stream).has_value()) << stream.size();
}

}  // namespace
