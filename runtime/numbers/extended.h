// The extended value of the decimal conversion, in the memory layout of the
// 8087's 80-bit format, so that one table serves both arithmetic modes.
#pragma once

#include "platform/compiler.h"

#include "runtime/numbers/unsigned64.h"

// The value is significand × 2^(sign_exponent - EXTENDED_BIAS - 63). Every
// value here is positive and normalized: the top bit of the significand is
// set, the sign bit of sign_exponent is clear.
struct Extended {
    Unsigned64 significand;
    uint16_t sign_exponent;
};

const uint16_t EXTENDED_BIAS = 16383;
