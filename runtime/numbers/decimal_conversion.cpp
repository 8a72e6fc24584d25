#include "runtime/numbers/decimal_conversion.h"

#include "runtime/numbers/powers_of_ten.h"

namespace {

const uint64_t TOP_BIT = 0x8000000000000000ull;
const uint8_t WORDS = 2;  // 32-bit words of a significand
const uint32_t WORD_TOP = 0x80000000;

// Round to nearest, ties to even, on the bits below `kept`, given as the
// remainder aligned to the top of a 64-bit word.
bool rounds_up(uint64_t kept, uint64_t remainder) {
    return remainder > TOP_BIT || (remainder == TOP_BIT && (kept & 1) != 0);
}

}  // namespace

Extended multiply_extended(Extended left, Extended right) {
    // The 128-bit product, word by word as on paper, least significant word
    // first: 32 × 32 -> 64-bit partial products, which every target
    // multiplies without a library call.
    const uint32_t left_words[WORDS] = {static_cast<uint32_t>(left.significand),
                                        static_cast<uint32_t>(left.significand >> 32)};
    const uint32_t right_words[WORDS] = {static_cast<uint32_t>(right.significand),
                                         static_cast<uint32_t>(right.significand >> 32)};
    uint32_t product[2 * WORDS] = {0, 0, 0, 0};
    for (uint8_t i = 0; i < WORDS; ++i) {
        uint64_t carry = 0;
        for (uint8_t j = 0; j < WORDS; ++j) {
            carry += static_cast<uint64_t>(left_words[i]) * right_words[j] + product[i + j];
            product[i + j] = static_cast<uint32_t>(carry);
            carry >>= 32;
        }
        product[i + WORDS] = static_cast<uint32_t>(carry);
    }
    // Both factors lie in [1, 2) once scaled, so the product lies in [1, 4).
    // The exponents are summed in 32 bits: where int has 16, uint16_t
    // operands would sum as unsigned and wrap below the bias.
    int32_t exponent = static_cast<int32_t>(left.sign_exponent) + right.sign_exponent - EXTENDED_BIAS + 1;
    if ((product[2 * WORDS - 1] & WORD_TOP) == 0) {
        for (uint8_t index = 2 * WORDS - 1; index > 0; --index)
            product[index] = product[index] << 1 | product[index - 1] >> 31;
        product[0] <<= 1;
        --exponent;
    }
    // To nearest, ties to even: the low half is the remainder, and exactly
    // half a unit rounds up only an odd significand.
    uint64_t kept = static_cast<uint64_t>(product[2 * WORDS - 1]) << 32 | product[WORDS];
    uint32_t remainder_top = product[WORDS - 1];
    bool up = remainder_top > WORD_TOP ||
              (remainder_top == WORD_TOP && (product[0] != 0 || (product[WORDS] & 1) != 0));
    if (up && ++kept == 0) {
        kept = TOP_BIT;
        ++exponent;
    }
    Extended result = {kept, static_cast<uint16_t>(exponent)};
    return result;
}

Extended scale_decimal(uint64_t digits, int16_t exponent) {
    uint8_t lacking = leading_zeros64(digits);
    Extended value = {digits << lacking, static_cast<uint16_t>(EXTENDED_BIAS + 63 - lacking)};
    bool negative = exponent < 0;
    uint16_t magnitude = static_cast<uint16_t>(negative ? -exponent : exponent);
    for (uint8_t position = 0; magnitude != 0; ++position, magnitude = static_cast<uint16_t>(magnitude >> 3)) {
        uint8_t digit = static_cast<uint8_t>(magnitude & 7);
        if (digit != 0) value = multiply_extended(value, power_of_ten(negative, position, digit));
    }
    return value;
}

bool reaches_overflow_threshold(Extended value) {
    return value.sign_exponent > OVERFLOW_THRESHOLD.sign_exponent ||
           (value.sign_exponent == OVERFLOW_THRESHOLD.sign_exponent &&
            value.significand >= OVERFLOW_THRESHOLD.significand);
}

uint64_t extended_to_double(Extended value, SubnormalResults::Kind rule) {
    // The double's biased exponent for the value's top bit, negative below
    // 2^-1022. Where int has 16 bits the uint16_t difference would be
    // unsigned and wrap, so it is taken in 32 bits.
    int32_t biased = static_cast<int32_t>(value.sign_exponent) - (EXTENDED_BIAS - 1023);
    if (biased >= 1) {
        // 53 bits stay. Adding them to the exponent field one below lets a
        // rounding carry into 2^53 step the exponent up by itself.
        uint64_t kept = value.significand >> 11;
        if (rounds_up(kept, value.significand << 53)) ++kept;
        return (static_cast<uint64_t>(biased - 1) << 52) + kept;
    }
    // Below 2^-1022: the subnormal grid of 2^-1074 keeps fewer bits. A
    // subnormal that rounds up to 2^52 units is 2^-1022, which is the same
    // bit pattern.
    uint32_t shift = static_cast<uint32_t>(12 - biased);
    if (shift > 64) return 0;
    uint64_t kept = shift == 64 ? 0 : value.significand >> shift;
    if (rule == SubnormalResults::truncated) return kept;
    uint64_t remainder = shift == 64 ? value.significand : value.significand << (64 - shift);
    return rounds_up(kept, remainder) ? kept + 1 : kept;
}
