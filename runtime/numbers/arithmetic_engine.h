// The arithmetic that argument_number and the three conversion steps share:
// the engine of each arithmetic mode and the steps taken through it.
#pragma once

#include "platform/compiler.h"

#include "runtime/numbers/extended.h"
#include "runtime/numbers/number_scanner.h"
#include "runtime/numbers/unsigned64.h"

// The steps of one arithmetic, taken through this table so that a
// conversion asks for the mode once and then goes one way. A step that
// cannot change its value is not taken in either: rounding down a whole
// number, or storing a whole number in range as an integer.
struct ArithmeticEngine {
    // digits × 10^exponent, rounded to 64 bits.
    void (*scale_decimal)(const Unsigned64& digits, int16_t exponent, Extended& value);
    // A value below OVERFLOW_THRESHOLD as the bits of a double.
    void (*to_double)(const Extended& value, Unsigned64& bits);
    // round_down of a value that is not a whole number, in place.
    void (*round_fraction)(Unsigned64& bits);
    // to_integer16 of a value that is not a whole number in range.
    int16_t (*store_integer16)(const Unsigned64& bits);
};

// The engine of the mode that set-up chose.
const ArithmeticEngine& chosen_engine();
// The double of a scanned number whose type mark has passed its test.
void value_with(const ArithmeticEngine& engine, const ScannedNumber& number, Unsigned64& bits);
// round_down in place.
void round_down_with(const ArithmeticEngine& engine, Unsigned64& bits);
// to_integer16: error 6 for a value that is not a whole number in range.
int16_t to_integer16_with(const ArithmeticEngine& engine, const Unsigned64& bits);
