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
        // The end mark: flags 1 0, the number 256 (eight pairs 1 0, then 0)
        // and the low byte 255.
        {"", {0xAA, 0xAA, 0x80, 0xFF}},
        // A literal (flag 0, its byte), then the end mark.
        {"a", {0x55, 'a', 0x55, 0x40, 0xFF}},
        // Three literals, then a match at a new distance: high byte 0 (the
        // number 1, flag 0), low byte 2 (three back), the length 6 as the
        // number 5 (1 0 1 1 0); it overlaps the bytes it makes.
        {"abcabcabc", {0x12, 'a', 'b', 'c', 0x02, 0xD5, 0x55, 0x50, 0xFF}},
    };
    for (const Case& tested : cases) EXPECT_EQ(lz::pack(bytes_of(tested.bytes)), tested.stream) << tested.bytes;
}

// A pseudo-random byte sequence: no match in it is worth taking.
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
    // byte further.
    auto repeated = [](size_t distance) {
        std::vector<uint8_t> bytes = noise(distance + 10);
        bytes.insert(bytes.end(), bytes.begin(), bytes.begin() + 10);
        return bytes;
    };
    std::vector<uint8_t> at_most = repeated(lz::MOST_DISTANCE);
    std::vector<uint8_t> too_far = repeated(lz::MOST_DISTANCE + 1);
    // Pieces at one distance between bytes that differ, which the repeat of
    // the last distance makes.
    std::vector<uint8_t> pieces = bytes_of("ABCDxABCDyABCDzABCD");
    for (const std::vector<uint8_t>* bytes : {&runs, &random, &at_most, &too_far, &pieces}) {
        std::vector<uint8_t> stream = lz::pack(*bytes);
        EXPECT_EQ(lz::unpack(stream), *bytes) << bytes->size();
    }
    // A literal, one match of 19999 bytes, the end mark.
    EXPECT_EQ(lz::pack(runs).size(), 10u);
    EXPECT_LT(lz::pack(at_most).size(), lz::pack(too_far).size());
    // Four literals, a match, then three times a literal and a repeat:
    // 13 flag bits fewer for each repeat than for a new distance.
    EXPECT_LT(lz::pack(pieces).size(), 16u);
}

TEST(LzPack, MalformedStreams) {
    const std::vector<uint8_t> cases[] = {
        {},                                  // no end mark
        {0x00, 'a'},                         // a literal without its byte after the first
        {0x80, 0x00},                        // a match from before the first byte
        {0xC0},                              // a repeat before any match
        {0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // a number beyond 16 bits
    };
    for (const std::vector<uint8_t>& stream : cases) EXPECT_FALSE(lz::unpack(stream).has_value()) << stream.size();
}

}  // namespace
