#include "runtime/numbers/decimal_conversion.h"

#include "runtime/numbers/powers_of_ten.h"

namespace {

const uint8_t WORD_BITS = sizeof(ProcessorWord) * 8;
const uint8_t WORDS = 64 / WORD_BITS;  // words of a significand
const ProcessorWord WORD_TOP = static_cast<ProcessorWord>(1) << (WORD_BITS - 1);

// One bit up through count words, least significant first.
void shift_left_one(AliasedWord* words, uint16_t count) {
    for (uint16_t index = count - 1; index > 0; --index)
        words[index] = static_cast<ProcessorWord>(words[index] << 1 | words[index - 1] >> (WORD_BITS - 1));
    words[0] = static_cast<ProcessorWord>(words[0] << 1);
}

}  // namespace

Extended multiply_extended(const Extended& left, const Extended& right) {
    // The 128-bit product, word by word as on paper, least significant word
    // first, in the processor's own words: each partial product is one
    // multiplication instruction on every target.
    const AliasedWord* left_words = words_of(left.significand);
    const AliasedWord* right_words = words_of(right.significand);
    ProcessorWord product[2 * WORDS];
    for (uint16_t index = 0; index < WORDS; ++index) product[index] = 0;
    for (uint16_t i = 0; i < WORDS; ++i) {
        ProcessorWord* row = product + i;
        ProcessorWord factor = left_words[i];
        ProcessorProduct carry = 0;
        for (uint16_t j = 0; j < WORDS; ++j) {
            carry += multiply_words(factor, right_words[j]) + row[j];
            row[j] = static_cast<ProcessorWord>(carry);
            carry >>= WORD_BITS;
        }
        row[WORDS] = static_cast<ProcessorWord>(carry);
    }
    // Both factors lie in [1, 2) once scaled, so the product lies in [1, 4).
    // Summed in 16 bits, which may wrap on the way where int has 16: the
    // products of the conversion stay far inside the format, so the result
    // is exact.
    uint16_t exponent = static_cast<uint16_t>(left.sign_exponent + right.sign_exponent - (EXTENDED_BIAS - 1));
    if ((product[2 * WORDS - 1] & WORD_TOP) == 0) {
        shift_left_one(product, 2 * WORDS);
        --exponent;
    }
    // To nearest, ties to even: the low half is the remainder, and exactly
    // half a unit rounds up only an odd significand.
    bool sticky = false;
    for (uint16_t index = 0; index < WORDS - 1; ++index) sticky = sticky || product[index] != 0;
    ProcessorWord remainder_top = product[WORDS - 1];
    bool up = remainder_top > WORD_TOP || (remainder_top == WORD_TOP && (sticky || (product[WORDS] & 1) != 0));
    Extended result;
    AliasedWord* kept = words_of(result.significand);
    for (uint16_t index = 0; index < WORDS; ++index) {
        kept[index] = static_cast<ProcessorWord>(product[WORDS + index] + (up ? 1 : 0));
        up = up && kept[index] == 0;
    }
    if (up) {
        kept[WORDS - 1] = WORD_TOP;
        ++exponent;
    }
    result.sign_exponent = exponent;
    return result;
}

// One bit at a time: the padded digits lack at most 7, and the few other
// integers are not worth a faster loop.
Extended normalized(uint64_t integer) {
    Extended value;
    value.significand = integer;
    value.sign_exponent = EXTENDED_BIAS + 63;
    while ((words_of(value.significand)[WORDS - 1] & WORD_TOP) == 0) {
        shift_left_once(&value.significand);
        --value.sign_exponent;
    }
    return value;
}

Extended scale_decimal(uint64_t digits, int16_t exponent) {
    Extended value = normalized(digits);
    const Extended* factors[DECIMAL_FACTOR_PLACES];
    uint8_t count = decimal_factors(exponent, factors);
    for (uint8_t index = 0; index < count; ++index) value = multiply_extended(value, *factors[index]);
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
    AliasedWord* words = words_of(bits_of_double);
    bool half = false;
    bool sticky = false;
    if (normal) {
        sticky = (words[0] & 0x3FF) != 0;
        half = (words[0] & 0x400) != 0;
        shift_right_by(&bits_of_double, 11);
    }
    for (; !normal && shift > 0; --shift) {
        sticky = sticky || half;
        half = (words[0] & 1) != 0;
        shift_right_once(&bits_of_double);
    }
    // To nearest, ties to even.
    bool up = (normal || rule == SubnormalResults::rounded) && half && (sticky || (words[0] & 1) != 0);
    for (uint16_t index = 0; up && index < WORDS; ++index) up = ++words[index] == 0;
    // Adding the bits to the exponent field one below lets a rounding carry
    // into 2^53 step the exponent up by itself; a subnormal that rounds up
    // to 2^52 units is 2^-1022, which is the same bit pattern.
    if (normal)
        words[WORDS - 1] = static_cast<ProcessorWord>(words[WORDS - 1] + (static_cast<ProcessorWord>(biased - 1) << (52 - (WORDS - 1) * WORD_BITS)));
    return bits_of_double;
}
