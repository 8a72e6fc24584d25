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
        {"", {0x00, 0x00, 0x00}},
        {"a", {0x80, 'a', 0x00, 0x00}},
        // Three literals, then six bytes from three back, overlapping.
        {"abcabcabc", {0xE0, 'a', 'b', 'c', 0x03, 0x60, 0x00, 0x00}},
        // Two literals, then ten bytes from one back: the longest match.
        {std::string(12, 'z'), {0xC0, 'z', 'z', 0x01, 0xE0, 0x00, 0x00}},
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
    std::vector<uint8_t> at_most = noise(lz::MOST_DISTANCE + 10);
    at_most.insert(at_most.end(), at_most.begin(), at_most.begin() + 10);
    std::vector<uint8_t> too_far = noise(lz::MOST_DISTANCE + 11);
    too_far.insert(too_far.end(), too_far.begin(), too_far.begin() + 10);
    for (const std::vector<uint8_t>* bytes : {&runs, &random, &at_most, &too_far}) {
        std::vector<uint8_t> stream = lz::pack(*bytes);
        EXPECT_EQ(lz::unpack(stream), *bytes) << bytes->size();
    }
    EXPECT_EQ(lz::pack(runs).size(), 4254u);  // 251 flag bytes, a literal, 2000 matches, the end
    EXPECT_LT(lz::pack(at_most).size(), lz::pack(too_far).size());
}

TEST(LzPack, MalformedStreams) {
    const std::vector<uint8_t> cases[] = {
        {},                              // no end mark
        {0x80, 'a'},                     // none after the literal
        {0x00, 0x02, 0x00, 0x00, 0x00},  // a match from before the first byte
        {0x40, 'a', 0x00, 0x20},         // a match of distance 0
    };
    for (const std::vector<uint8_t>& stream : cases) EXPECT_FALSE(lz::unpack(stream).has_value()) << stream.size();
}

}  // namespace
