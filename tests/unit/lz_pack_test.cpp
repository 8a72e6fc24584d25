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
        // Flags 0 1, then the word 0: the end.
        {"", {0x40, 0x00, 0x00}},
        {"a", {0xA0, 'a', 0x00, 0x00}},
        // Three literals, then a far match: six bytes from three back,
        // overlapping the bytes they make.
        {"abcabcabc", {0xEA, 'a', 'b', 'c', 0x03, 0x60, 0x00, 0x00}},
        // A near match: four bytes from two back (distance - 1 in the byte,
        // length - 2 in the flags 1 0).
        {"xyxyxy", {0xC9, 'x', 'y', 0x01, 0x00, 0x00}},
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
    // byte further; the same for near matches.
    auto repeated = [](size_t distance) {
        std::vector<uint8_t> bytes = noise(distance + 10);
        bytes.insert(bytes.end(), bytes.begin(), bytes.begin() + 10);
        return bytes;
    };
    std::vector<uint8_t> at_most = repeated(lz::MOST_FAR_DISTANCE);
    std::vector<uint8_t> too_far = repeated(lz::MOST_FAR_DISTANCE + 1);
    std::vector<uint8_t> near = repeated(lz::MOST_NEAR_DISTANCE - 10);
    std::vector<uint8_t> beyond_near = repeated(lz::MOST_NEAR_DISTANCE - 9);
    for (const std::vector<uint8_t>* bytes : {&runs, &random, &at_most, &too_far, &near, &beyond_near}) {
        std::vector<uint8_t> stream = lz::pack(*bytes);
        EXPECT_EQ(lz::unpack(stream), *bytes) << bytes->size();
    }
    // 501 flag bytes, a literal, 2000 far matches, the end.
    EXPECT_EQ(lz::pack(runs).size(), 4504u);
    EXPECT_LT(lz::pack(at_most).size(), lz::pack(too_far).size());
}

TEST(LzPack, MalformedStreams) {
    const std::vector<uint8_t> cases[] = {
        {},                  // no end mark
        {0x80, 'a'},         // a near match without its byte after the literal
        {0x00, 0x00},        // a near match from before the first byte
        {0x40, 0x02, 0x00},  // a far match from before the first byte
        {0x40, 0x00, 0x20},  // a far match of distance 0
    };
    for (const std::vector<uint8_t>& stream : cases) EXPECT_FALSE(lz::unpack(stream).has_value()) << stream.size();
}

}  // namespace
