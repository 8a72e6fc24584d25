#include "runtime/numbers/decimal_conversion.h"

#include "runtime/numbers/powers_of_ten.h"
#include "runtime/numbers/word_operations.h"

namespace {

const uint64_t TOP_BIT = 0x8000000000000000ull;
const uint8_t DOUBLE_EXPONENT_SHIFT = 52;  // the exponent field's lowest bit

}  // namespace

void multiply_extended(const Extended& left, const Extended& right, Extended& result) {
    // Summed in 16 bits, which may wrap on the way where int has 16: the
    // products of the conversion stay far inside the format, so the result
    // is exact. Taken first, as result may be either factor.
    uint16_t exponent = static_cast<uint16_t>(left.sign_exponent + right.sign_exponent - (EXTENDED_BIAS - 1));
    // The 128-bit product, word by word as on paper, least significant word
    // first, in the processor's own words: each partial product is one
    // multiplication instruction on every target. Its lower and upper 64
    // bits lie together, so each row runs on from the one into the other;
    // only the lower half starts at zero, as each row writes its last word
    // before the next reads it.
    uint64_t product[2];
    AliasedWord* row = words_of(product[0]);
    for (AliasedWord* cell = row; cell != row + VALUE_WORDS; ++cell) *cell = 0;
    const AliasedWord* left_word = words_of(left.significand);
    for (const AliasedWord* rows_end = row + VALUE_WORDS; row != rows_end; ++row, ++left_word) {
        ProcessorProduct carry = 0;
        AliasedWord* cell = row;
        const AliasedWord* right_word = words_of(right.significand);
        for (const AliasedWord* row_end = row + VALUE_WORDS; cell != row_end; ++cell, ++right_word) {
            carry += multiply_words(*left_word, *right_word) + *cell;
            *cell = static_cast<ProcessorWord>(carry);
            carry >>= WORD_BITS;
        }
        *cell = static_cast<ProcessorWord>(carry);
    }
    uint64_t& lower = product[0];
    uint64_t& upper = product[1];
    // Both factors lie in [1, 2) once scaled, so the product lies in [1, 4).
    if (!top_bit_set(upper)) {
        shift_left_once(&upper);
        if (top_bit_set(lower)) upper |= 1;
        shift_left_once(&lower);
        --exponent;
    }
    // To nearest, ties to even: the lower half is the remainder, and exactly
    // half a unit rounds up only an odd significand.
    bool up = lower > TOP_BIT || (lower == TOP_BIT && (low_half(upper) & 1) != 0);
    if (up && ++upper == 0) {
        upper = TOP_BIT;
        ++exponent;
    }
    result.significand = upper;
    result.sign_exponent = exponent;
}

// One bit at a time: the padded digits lack at most 7, and the few other
// integers are not worth a faster loop.
Extended normalized(uint64_t integer) {
    Extended value;
    value.significand = integer;
    value.sign_exponent = EXTENDED_BIAS + 63;
    while (!top_bit_set(value.significand)) {
        shift_left_once(&value.significand);
        --value.sign_exponent;
    }
    return value;
}

Extended scale_decimal(uint64_t digits, int16_t exponent) {
    Extended value = normalized(digits);
    const Extended* factors[DECIMAL_FACTOR_PLACES];
    uint8_t count = decimal_factors(exponent, factors);
    for (uint8_t index = 0; index < count; ++index) multiply_extended(value, *factors[index], value);
    return value;
}

bool reaches_overflow_threshold(const Extended& value) {
    return value.sign_exponent > OVERFLOW_THRESHOLD.sign_exponent ||
           (value.sign_exponent == OVERFLOW_THRESHOLD.sign_exponent &&
            value.significand >= OVERFLOW_THRESHOLD.significand);
}

uint64_t extended_to_double(const Extended& value, SubnormalResults::Kind rule) {
    // The double's biased exponent for the value's top bit, which 16 bits
    // hold for every extended value.
    int16_t biased = static_cast<int16_t>(value.sign_exponent - (EXTENDED_BIAS - 1023));
    // 53 bits stay of a normal result. Below 2^-1022 the subnormal grid of
    // 2^-1074 keeps fewer; below half its step nothing stays.
    bool normal = biased >= 1;
    uint16_t shift = static_cast<uint16_t>(normal ? 11 : 12 - biased);
    if (shift > 64) return 0;
    // The last bit shifted out is the half, any before it sticky. A normal
    // result loses its 11 bits at once; a subnormal one, rare, a bit at a
    // time.
    uint64_t bits_of_double = value.significand;
    bool half = false;
    bool sticky = false;
    if (normal) {
        uint32_t low = low_half(bits_of_double);
        sticky = (low & 0x3FF) != 0;
        half = (low & 0x400) != 0;
        shift_right_by(&bits_of_double, 11);
    }
    for (; !normal && shift > 0; --shift) {
        sticky = sticky || half;
        half = (low_half(bits_of_double) & 1) != 0;
        shift_right_once(&bits_of_double);
    }
    // To nearest, ties to even.
    if ((normal || rule == SubnormalResults::rounded) && half && (sticky || (low_half(bits_of_double) & 1) != 0))
        ++bits_of_double;
    // Adding the bits to the exponent field one below lets a rounding carry
    // into 2^53 step the exponent up by itself; a subnormal that rounds up
    // to 2^52 units is 2^-1022, which is the same bit pattern.
    if (normal)
        add_in_top_word(bits_of_double, static_cast<ProcessorWord>(static_cast<ProcessorWord>(biased - 1)
                                                                   << (DOUBLE_EXPONENT_SHIFT - TOP_WORD_SHIFT)));
    return bits_of_double;
}
