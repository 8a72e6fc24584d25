// The coprocessor arithmetic on an x87 unit: the decimal conversion's
// products and its rounding to a double, round_down and to_integer16. Each
// step sets the precision and rounding it needs and puts the previous
// control word back; to_integer16 raises the run-time error of the fault it
// can meet. Only built where the platform facts say there is an x87 unit.
#pragma once

#include "platform/compiler.h"
#include "platform/facts.h"
#include "runtime/numbers/extended.h"

namespace x87 {

const bool BUILT = LAPDOZER_X87 != 0;

// The rounding control of the control word.
const uint16_t ROUND_TO_NEAREST = 0x0000;
const uint16_t ROUND_DOWN = 0x0400;
const uint16_t ROUND_TOWARD_ZERO = 0x0C00;

uint16_t control_word();

// Resets the unit (register stack empty, flags clear) and loads the word.
void initialize(uint16_t control_word);

// digits (below 2^63) scaled by the powers of ten that make up 10^exponent,
// with 64-bit precision and rounding to nearest.
void scale_decimal(const Unsigned64& digits, int16_t exponent, Extended& product);

// The value (below OVERFLOW_THRESHOLD) stored as a double with the rounding
// given, into bits.
void extended_to_double(const Extended& value, uint16_t rounding, Unsigned64& bits);

// Rounded to a whole number toward minus infinity, in place.
void round_down(Unsigned64& bits);

// Stored as a 16-bit integer; a value out of range is an invalid operation,
// a run-time error when the control word does not mask it.
int16_t to_integer16(const Unsigned64& bits);

}  // namespace x87
