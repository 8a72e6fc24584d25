#include "runtime/numbers/decimal_conversion.h"

#include "runtime/numbers/powers_of_ten.h"

namespace {

const uint8_t DOUBLE_EXPONENT_SHIFT = 52;  // the exponent field's lowest bit

}  // namespace

void multiply_extended(const Extended& left, const Extended& right, Extended& result) {
    // Summed in 16 bits, which may wrap on the way where int has 16: the
    // products of the conversion stay far inside the format, so the result
    // is exact. Taken first, as result may be either factor.
    uint16_t exponent = static_cast<uint16_t>(left.sign_exponent + right.sign_exponent - (EXTENDED_BIAS - 1));
    Unsigned128 product;
    full_multiplication(left.significand, right.significand, product);
    // Both factors lie in [1, 2) once scaled, so the product lies in [1, 4).
    if (!top_bit_set(product.high)) {
        shift_left_once(product.high);
        if (top_bit_set(product.low)) product.high.words[0] |= 1;
        shift_left_once(product.low);
        --exponent;
    }
    // To nearest, ties to even: the lower half is the remainder, its top bit
    // half a unit; exactly half a unit rounds up only an odd significand.
    bool half = top_bit_set(product.low);
    clear_top_bit(product.low);
    bool up = half && (!is_zero(product.low) || lowest_bit_set(product.high));
    if (up) {
        increment(product.high);
        if (is_zero(product.high)) {  // a carry out of the top: 2^64
            set_top_bit(product.high);
            ++exponent;
        }
    }
    result.significand = product.high;
    result.sign_exponent = exponent;
}

// One bit at a time: the padded digits lack at most 7, and the few other
// integers are not worth a faster loop.
void normalize(const Unsigned64& integer, Extended& value) {
    value.significand = integer;
    value.sign_exponent = EXTENDED_BIAS + 63;
    while (!top_bit_set(value.significand)) {
        shift_left_once(value.significand);
        --value.sign_exponent;
    }
}

void scale_decimal(const Unsigned64& digits, int16_t exponent, Extended& value) {
    normalize(digits, value);
    const Extended* factors[DECIMAL_FACTOR_PLACES];
    uint8_t count = decimal_factors(exponent, factors);
    for (uint8_t index = 0; index < count; ++index) multiply_extended(value, *factors[index], value);
}

bool reaches_overflow_threshold(const Extended& value) {
    return value.sign_exponent > OVERFLOW_THRESHOLD.sign_exponent ||
           (value.sign_exponent == OVERFLOW_THRESHOLD.sign_exponent &&
            !(value.significand < OVERFLOW_THRESHOLD.significand));
}

void extended_to_double(const Extended& value, SubnormalResults::Kind rule, Unsigned64& bits) {
    // The double's biased exponent for the value's top bit, which 16 bits
    // hold for every extended value.
    int16_t biased = static_cast<int16_t>(value.sign_exponent - (EXTENDED_BIAS - 1023));
    // 53 bits stay of a normal result. Below 2^-1022 the subnormal grid of
    // 2^-1074 keeps fewer; below half its step nothing stays, as the shift
    // then takes every bit out. The clamped decimal scale keeps the shift
    // below 100.
    bool normal = biased >= 1;
    uint16_t shift = static_cast<uint16_t>(normal ? 11 : 12 - biased);
    // The last bit shifted out is the half, any before it sticky: a bit at
    // a time, the 11 of a normal result as the more of a subnormal one.
    bits = value.significand;
    bool half = false;
    bool sticky = false;
    for (; shift > 0; --shift) {
        sticky = sticky || half;
        half = lowest_bit_set(bits);
        shift_right(bits, 1);
    }
    // To nearest, ties to even.
    if ((normal || rule == SubnormalResults::rounded) && half && (sticky || lowest_bit_set(bits)))
        increment(bits);
    // Adding the bits to the exponent field one below lets a rounding carry
    // into 2^53 step the exponent up by itself; a subnormal that rounds up
    // to 2^52 units is 2^-1022, which is the same bit pattern.
    if (normal)
        bits.words[3] = static_cast<uint16_t>(bits.words[3] + ((biased - 1) << (DOUBLE_EXPONENT_SHIFT - 48)));
}
