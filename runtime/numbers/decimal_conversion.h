// The value of a decimal number, digits × 10^exponent, computed on integers
// alone: the same bits on every machine, the 16-bit build included.
#pragma once

#include "platform/compiler.h"

#include "runtime/numbers/extended.h"

// (2 - 2^-53) × 2^1023, the midpoint between the largest finite double and
// 2^1024: exactly the extended values that would round to infinity reach it.
const Extended OVERFLOW_THRESHOLD = {{0xFC00, 0xFFFF, 0xFFFF, 0xFFFF}, EXTENDED_BIAS + 1023};

// How a result below 2^-1022 becomes a double: the coprocessor rounds it to
// nearest, the software arithmetic truncates it toward zero.
struct SubnormalResults {
    enum Kind { rounded, truncated };
};

// A nonzero integer as the extended value it is exactly, into value.
void normalize(const Unsigned64& integer, Extended& value);

// The product, rounded to a 64-bit significand, to nearest, ties to even,
// into result, which may be either factor.
void multiply_extended(const Extended& left, const Extended& right, Extended& result);

// digits (from 2^56 to 2^64 - 1, as the 18 padded digits are) scaled by
// the powers of ten that make up 10^exponent: one rounded product for each
// nonzero base-8 digit of the exponent, the least significant first; into
// value.
void scale_decimal(const Unsigned64& digits, int16_t exponent, Extended& value);

bool reaches_overflow_threshold(const Extended& value);

// Into bits, the double that the value (below OVERFLOW_THRESHOLD) becomes:
// to nearest, ties to even, with gradual underflow, except for what the rule
// says of results below 2^-1022.
void extended_to_double(const Extended& value, SubnormalResults::Kind rule, Unsigned64& bits);
