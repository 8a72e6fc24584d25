/*
 * Checks the table of powers of ten, the extended multiplication, the conversion to double and the
 * overflow threshold bit by bit. For the table, expected values are computed afresh: BigInteger
 * holds 10^n exactly, exact_power reads off its top bits, exact_reciprocal divides 1 by it, and
 * both hand their bits to nearest for a single rounding. The remaining tests use bit patterns
 * worked out by hand around ties, carries and range limits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/numbers/decimal_conversion.h"
#include "runtime/numbers/powers_of_ten.h"

namespace {

// A small exact unsigned integer, enough to work out the table by its rule.
class BigInteger {
public:
    explicit BigInteger(uint32_t value) : words_{value} {}

    // The 64-bit product cannot overflow: (2^32 - 1)^2 plus a carry of at most 2^32 - 1 is 2^64 -
    // 2^32.
    void multiply(uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t& word : words_) {
            uint64_t product = uint64_t{word} * factor + carry;
            word = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) words_.push_back(static_cast<uint32_t>(carry));
    }
    void double_it() { multiply(2); }
    bool at_least(const BigInteger& other) const {
        if (length() != other.length()) return length() > other.length();
        for (size_t index = words_.size(); index-- > 0;)
            if (word(index) != other.word(index)) return word(index) > other.word(index);
        return true;
    }
    // The caller must make sure that this number is at least the other, since a borrow out of the
    // top word is dropped. Within a word, 0 - 1 gives -1, stored as 0xFFFFFFFF with a borrow of 1.
    void subtract(const BigInteger& other) {
        int64_t borrow = 0;
        for (size_t index = 0; index < words_.size(); ++index) {
            int64_t difference = int64_t{words_[index]} - other.word(index) - borrow;
            borrow = difference < 0;
            words_[index] = static_cast<uint32_t>(difference);
        }
    }
    bool is_zero() const { return length() == 0; }
    // The number of bits, without leading zeros.
    int bit_length() const {
        // For 10 the lowest word has 28 leading zeros, giving 0 + 32 - 28 = 4 bits. Zero words are
        // skipped because __builtin_clz is undefined for 0.
        for (size_t index = words_.size(); index-- > 0;)
            if (words_[index] != 0) return static_cast<int>(index * 32) + 32 - __builtin_clz(words_[index]);
        return 0;
    }
    // Negative positions read as 0, which pads powers shorter than 64 bits on the right.
    bool bit(int position) const {
        return position >= 0 && (word(static_cast<size_t>(position / 32)) >> (position % 32) & 1) != 0;
    }

private:
    uint32_t word(size_t index) const { return index < words_.size() ? words_[index] : 0; }
    size_t length() const {
        size_t used = words_.size();
        while (used != 0 && words_[used - 1] == 0) --used;
        return used;
    }
    // Least significant word first. Subtraction can leave zero words at the top, so comparisons go
    // by length() and not by the vector's size.
    std::vector<uint32_t> words_;
};

// The 64 bits from the top bit on, rounded to nearest with ties to even by
// the next bit and whether anything lies below it.
Extended nearest(uint64_t kept, bool round_bit, bool sticky, int top_exponent) {
    if (round_bit && (sticky || (kept & 1) != 0) && ++kept == 0) {
        kept = uint64_t{1} << 63;
        ++top_exponent;
    }
    return {from_uint64(kept), static_cast<uint16_t>(top_exponent + EXTENDED_BIAS)};
}

Extended exact_power(int exponent) {
    BigInteger power(1);
    for (int step = 0; step < exponent; ++step) power.multiply(10);
    int top = power.bit_length() - 1;
    uint64_t kept = 0;
    // For 10^1, binary 1010, top is 3 and the loop runs on through negative positions, giving
    // 0xA000000000000000.
    for (int position = top; position > top - 64; --position) kept = kept << 1 | power.bit(position);
    bool sticky = false;
    for (int position = top - 65; position >= 0; --position) sticky = sticky || power.bit(position);
    return nearest(kept, power.bit(top - 64), sticky, top);
}

// 1 / 10^exponent by long division, one bit at a time.
Extended exact_reciprocal(int exponent) {
    BigInteger divisor(1);
    for (int step = 0; step < exponent; ++step) divisor.multiply(10);
    BigInteger remainder(1);
    int position = 0;  // the binary exponent of the next quotient bit
    uint64_t kept = 0;
    int bits = 0;
    int top = 0;
    bool round_bit = false;
    // The remainder stays below the divisor before each doubling, so one subtraction is enough per
    // bit. Leading zeros are not counted: for 1/10 the remainder goes 2, 4, 8, 16, and the first
    // one bit comes at position -4. After 64 kept bits and the round bit, a remainder other than
    // zero means that something lies below.
    while (bits < 65) {
        remainder.double_it();
        --position;
        bool one = remainder.at_least(divisor);
        if (one) remainder.subtract(divisor);
        if (bits == 0 && !one) continue;
        if (bits == 0) top = position;
        if (bits < 64)
            kept = kept << 1 | one;
        else
            round_bit = one;
        ++bits;
    }
    return nearest(kept, round_bit, !remainder.is_zero(), top);
}

TEST(PowersOfTen, EveryEntryIsTheNearestExtendedValue) {
    for (int negative = 0; negative <= 1; ++negative) {
        for (uint8_t position = 0; position <= 2; ++position) {
            // Each digit is an octal digit of the exponent: position 0 gives 1 to 7, position 1
            // gives 8 to 56, position 2 gives 64 to 320, as 5 << 6 is 320.
            for (uint8_t digit = 1; digit <= (position == 2 ? 5 : 7); ++digit) {
                int exponent = digit << (3 * position);
                Extended expected = negative != 0 ? exact_reciprocal(exponent) : exact_power(exponent);
                const Extended& entry = power_of_ten(negative != 0, position, digit);
                EXPECT_EQ(entry.significand, expected.significand) << (negative ? "10^-" : "10^") << exponent;
                EXPECT_EQ(entry.sign_exponent, expected.sign_exponent) << (negative ? "10^-" : "10^") << exponent;
            }
        }
    }
}

// Addresses are compared, not values. Each sign has 7 + 7 + 5 = 19 entries, so the negative powers
// start at index 19.
TEST(PowersOfTen, TheTableHoldsEachEntryOnce) {
    EXPECT_EQ(&power_of_ten(false, 0, 1), &POWERS_OF_TEN[0]);
    EXPECT_EQ(&power_of_ten(false, 2, 5), &POWERS_OF_TEN[18]);
    EXPECT_EQ(&power_of_ten(true, 0, 1), &POWERS_OF_TEN[19]);
    EXPECT_EQ(&power_of_ten(true, 2, 5), &POWERS_OF_TEN[37]);
}

constexpr uint64_t TOP = uint64_t{1} << 63;
constexpr uint16_t ONE = EXTENDED_BIAS;  // the sign_exponent of [1, 2)

Extended extended(uint64_t significand, uint16_t sign_exponent) { return {from_uint64(significand), sign_exponent}; }

Extended product_of(const Extended& left, const Extended& right) {
    Extended result;
    multiply_extended(left, right, result);
    return result;
}

TEST(MultiplyExtended, RoundsToNearestWithTiesToEven) {
    // (2^63 + 2^31)^2 = 2^126 + 2^95 + 2^62: a tie below an even significand.
    Extended low_tie = product_of(extended(TOP + (uint64_t{1} << 31), ONE), extended(TOP + (uint64_t{1} << 31), ONE));
    EXPECT_EQ(to_uint64(low_tie.significand), TOP + (uint64_t{1} << 32));
    EXPECT_EQ(low_tie.sign_exponent, ONE);
    // (2^63 + 2^31)(2^63 + 3 × 2^31): a tie above an odd one goes up.
    Extended odd_tie = product_of(extended(TOP + (uint64_t{1} << 31), ONE), extended(TOP + (uint64_t{3} << 31), ONE));
    // The exact quotient by 2^63 is 2^63 + 2^33 + 1.5, and the tie goes to the even 2.
    EXPECT_EQ(to_uint64(odd_tie.significand), TOP + (uint64_t{1} << 33) + 2);
    // 1.5 × 1.5 = 2.25: the product's top bit moves up one place.
    Extended carried = product_of(extended(0xC000000000000000, ONE), extended(0xC000000000000000, ONE));
    EXPECT_EQ(to_uint64(carried.significand), 0x9000000000000000);
    EXPECT_EQ(carried.sign_exponent, ONE + 1);
    // 10^8 × 10^8 is exact: the table's own 10^16.
    Extended product = product_of(power_of_ten(false, 0, 7), power_of_ten(false, 0, 1));
    // Digits 7 and 1 at position 0 are 10^7 and 10^1; their product 10^8 is the entry for position
    // 1, digit 1.
    EXPECT_EQ(product.significand, power_of_ten(false, 1, 1).significand);
    EXPECT_EQ(product.sign_exponent, power_of_ten(false, 1, 1).sign_exponent);
}

// sign_exponent for the binary exponent of the top bit.
constexpr uint16_t at(int exponent) { return static_cast<uint16_t>(EXTENDED_BIAS + exponent); }

struct ToDoubleCase {
    Extended value;
    uint64_t rounded;
    uint64_t truncated;
};

// A double keeps 53 of the 64 bits, so in the normal range 0x400 is half a unit, and both modes
// round there. They part only below 2^-1022: 1.5 units of 2^-1074 become 2 when rounded and 1 when
// truncated.
TEST(ExtendedToDouble, NormalSubnormalAndZero) {
    const ToDoubleCase cases[] = {
        {extended(TOP, at(0)), 0x3FF0000000000000, 0x3FF0000000000000},                     // 1
        {extended(TOP | 0x400, at(0)), 0x3FF0000000000000, 0x3FF0000000000000},             // a tie, even below
        {extended(TOP | 0xC00, at(0)), 0x3FF0000000000002, 0x3FF0000000000002},             // a tie, odd below
        {extended(0xFFFFFFFFFFFFFC00, at(0)), 0x4000000000000000, 0x4000000000000000},      // up to 2
        {extended(0xFFFFFFFFFFFFFBFF, at(1023)), 0x7FEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF},   // below the threshold
        {extended(TOP, at(-1022)), 0x0010000000000000, 0x0010000000000000},                 // 2^-1022
        {extended(0xFFFFFFFFFFFFFFFF, at(-1023)), 0x0010000000000000, 0x000FFFFFFFFFFFFF},  // just below it
        {extended(TOP, at(-1074)), 0x0000000000000001, 0x0000000000000001},                 // 2^-1074
        {extended(0xC000000000000000, at(-1074)), 0x0000000000000002, 0x0000000000000001},  // 1.5 units
        {extended(0xA000000000000000, at(-1073)), 0x0000000000000002, 0x0000000000000002},  // 2.5 units, even below
        {extended(TOP, at(-1075)), 0x0000000000000000, 0x0000000000000000},                 // half a unit: even
        {extended(TOP | 1, at(-1075)), 0x0000000000000001, 0x0000000000000000},             // just above half
        {extended(0xFFFFFFFFFFFFFFFF, at(-1076)), 0x0000000000000000, 0x0000000000000000},  // below half
        {extended(TOP, at(-2000)), 0x0000000000000000, 0x0000000000000000},
    };
    for (const ToDoubleCase& tested : cases) {
        Unsigned64 rounded;
        Unsigned64 truncated;
        extended_to_double(tested.value, SubnormalResults::rounded, rounded);
        extended_to_double(tested.value, SubnormalResults::truncated, truncated);
        SCOPED_TRACE(testing::Message() << std::hex << to_uint64(tested.value.significand) << " "
                                        << tested.value.sign_exponent);
        EXPECT_EQ(to_uint64(rounded), tested.rounded);
        EXPECT_EQ(to_uint64(truncated), tested.truncated);
    }
}

// The midpoint itself must count as overflow, because its tie would round to the even neighbour,
// 2^1024. The last two checks show that the exponent outweighs the significand: the smallest
// significand at 1024 reaches the threshold, the largest at 1022 does not.
TEST(OverflowThreshold, IsTheMidpointAboveTheLargestDouble) {
    EXPECT_TRUE(reaches_overflow_threshold(OVERFLOW_THRESHOLD));
    EXPECT_FALSE(reaches_overflow_threshold(extended(to_uint64(OVERFLOW_THRESHOLD.significand) - 1, at(1023))));
    EXPECT_TRUE(reaches_overflow_threshold(extended(TOP, at(1024))));
    EXPECT_FALSE(reaches_overflow_threshold(extended(0xFFFFFFFFFFFFFFFF, at(1022))));
}

}  // namespace
