// The 64-bit value type of the number engine: the word spelling, which the
// DOS build takes, against the portable one, and both against the host's
// own 64- and 128-bit integers, over one table of values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "runtime/numbers/unsigned64.h"
#include "tests/unsigned64_cases.h"

namespace {

// The cast widens left before the multiplication, so right is widened with it and all 128 bits
// survive. A plain uint64_t product would wrap at 2^64 and leave high_of nothing but zero.
unsigned __int128 product_of(uint64_t left, uint64_t right) { return static_cast<unsigned __int128>(left) * right; }
uint64_t low_of(unsigned __int128 value) { return static_cast<uint64_t>(value); }
uint64_t high_of(unsigned __int128 value) { return static_cast<uint64_t>(value >> 64); }

// Each pair is taken in both orders, so a partial product that is mishandled for one operand only
// still shows. All ones squared gives the high half FFFFFFFFFFFFFFFE and the low half 1.
TEST(Unsigned64, FullMultiplicationInBothSpellings) {
    for (uint64_t left : UNSIGNED64_CASES) {
        for (uint64_t right : UNSIGNED64_CASES) {
            unsigned __int128 expected = product_of(left, right);
            Unsigned128 in_words;
            Unsigned128 portable;
            word_spelling::full_multiplication(from_uint64(left), from_uint64(right), in_words);
            portable_spelling::full_multiplication(from_uint64(left), from_uint64(right), portable);
            SCOPED_TRACE(testing::Message() << std::hex << left << " × " << right);
            EXPECT_EQ(to_uint64(portable.low), low_of(expected));
            EXPECT_EQ(to_uint64(portable.high), high_of(expected));
            // The portable result has just been held against the host, so a failure here alone
            // points to the word spelling.
            EXPECT_EQ(to_uint64(in_words.low), to_uint64(portable.low));
            EXPECT_EQ(to_uint64(in_words.high), to_uint64(portable.high));
        }
    }
}

TEST(Unsigned64, MultiplyAddInBothSpellings) {
    const uint16_t factors[] = {0, 1, 10, 10000, 0xFFFF};
    const uint8_t addends[] = {0, 9, 0xFF};
    for (uint64_t value : UNSIGNED64_CASES) {
        for (uint16_t factor : factors) {
            for (uint8_t addend : addends) {
                // multiply_add works in place, so each spelling gets its own fresh copy.
                Unsigned64 in_words = from_uint64(value);
                Unsigned64 portable = from_uint64(value);
                word_spelling::multiply_add(in_words, factor, addend);
                portable_spelling::multiply_add(portable, factor, addend);
                // The unary plus promotes the uint8_t to int; without it the stream would print a
                // character.
                SCOPED_TRACE(testing::Message() << std::hex << value << " × " << factor << " + " << +addend);
                // The expected value wraps modulo 2^64, so both spellings must drop the overflow:
                // all ones × 10 + 9 comes back to all ones.
                EXPECT_EQ(to_uint64(portable), value * factor + addend);
                EXPECT_EQ(to_uint64(in_words), to_uint64(portable));
            }
        }
    }
}

TEST(Unsigned64, ShiftsInBothSpellings) {
    for (uint64_t value : UNSIGNED64_CASES) {
        Unsigned64 in_words = from_uint64(value);
        Unsigned64 portable = from_uint64(value);
        word_spelling::shift_left_once(in_words);
        portable_spelling::shift_left_once(portable);
        // The top bit falls out: 8000000000000001 becomes 2.
        EXPECT_EQ(to_uint64(portable), value << 1) << std::hex << value;
        EXPECT_EQ(to_uint64(in_words), to_uint64(portable)) << std::hex << value;
        // Count 0 must leave the value as it is. The loop ends at 63 because C++ leaves a 64-bit
        // shift by 64 undefined, so the host has no answer to compare.
        for (uint8_t count = 0; count < 64; ++count) {
            // Without a fresh start the in-place shifts would add up from one count to the next.
            in_words = from_uint64(value);
            portable = from_uint64(value);
            word_spelling::shift_right(in_words, count);
            portable_spelling::shift_right(portable, count);
            SCOPED_TRACE(testing::Message() << std::hex << value << " >> " << std::dec << +count);
            EXPECT_EQ(to_uint64(portable), value >> count);
            EXPECT_EQ(to_uint64(in_words), to_uint64(portable));
        }
    }
}

// The operations with one spelling, against the host's integers.
TEST(Unsigned64, ComparisonsBitsAndAddition) {
    for (uint64_t left : UNSIGNED64_CASES) {
        Unsigned64 value = from_uint64(left);
        EXPECT_EQ(low_half(value), static_cast<uint32_t>(left));
        EXPECT_EQ(high_half(value), static_cast<uint32_t>(left >> 32));
        EXPECT_EQ(top_bit_set(value), left >> 63 != 0);
        EXPECT_EQ(lowest_bit_set(value), (left & 1) != 0);
        EXPECT_EQ(is_zero(value), left == 0);
        Unsigned64 sum = value;
        increment(sum);
        // The carry must cross every word: FFFF becomes 10000, and all ones wraps to zero.
        EXPECT_EQ(to_uint64(sum), left + 1) << std::hex << left;
        for (uint64_t right : UNSIGNED64_CASES) {
            Unsigned64 other = from_uint64(right);
            SCOPED_TRACE(testing::Message() << std::hex << left << " and " << right);
            EXPECT_EQ(value == other, left == right);
            EXPECT_EQ(value != other, left != right);
            // The order is unsigned: 8000000000000000 is above 7FFFFFFFFFFFFFFF, where a signed
            // comparison would put it below.
            EXPECT_EQ(value < other, left < right);
            EXPECT_EQ(any_bits_set(value, other), (left & right) != 0);
            Unsigned64 changed = value;
            set_bits(changed, other);
            EXPECT_EQ(to_uint64(changed), left | right);
            // Starting again from value keeps this check independent of what set_bits did.
            changed = value;
            clear_bits(changed, other);
            EXPECT_EQ(to_uint64(changed), left & ~right);
        }
    }
}

// The words lie where an x86 and its x87 keep those of a 64-bit integer.
TEST(Unsigned64, LayoutOfA64BitInteger) {
    // All eight bytes differ, so any two that are swapped show up.
    uint64_t integer = 0x0123456789ABCDEF;
    Unsigned64 value = from_uint64(integer);
    static_assert(sizeof value == sizeof integer);
    // Comparing raw bytes catches a wrong word order that from_uint64 and to_uint64 could cancel
    // out between them.
    EXPECT_EQ(memcmp(&value, &integer, sizeof integer), 0);
}

}  // namespace
