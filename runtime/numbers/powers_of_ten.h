// The powers of ten by which the decimal conversion scales its digits.
#pragma once

#include "platform/compiler.h"

#include "runtime/numbers/extended.h"

const uint8_t POWERS_OF_TEN_COUNT = 38;

// 19 positive, then 19 negative powers; see the source for the rule.
extern const Extended POWERS_OF_TEN[POWERS_OF_TEN_COUNT];

// The entry for 10^(digit × 8^position), or 10^-(digit × 8^position): the
// digit is from 1 to 7 at positions 0 and 1, from 1 to 5 at position 2.
inline const Extended& power_of_ten(bool negative, uint8_t position, uint8_t digit) {
    return POWERS_OF_TEN[(negative ? 19 : 0) + position * 7 + digit - 1];
}

// The factors whose product is 10^exponent (magnitude below 8^3): one entry
// for each nonzero base-8 digit of the magnitude, from the lowest digit up.
// Their count is returned; the places after them hold exactly 1.
const uint8_t DECIMAL_FACTOR_PLACES = 3;
uint8_t decimal_factors(int16_t exponent, const Extended* factors[DECIMAL_FACTOR_PLACES]);
