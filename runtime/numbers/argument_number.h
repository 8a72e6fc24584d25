// The conversion of argument text to a 16-bit integer.
#pragma once

#include "platform/compiler.h"

#include "runtime/numbers/unsigned64.h"
#include "runtime/string_area.h"

// An IEEE 754 binary64 value, held as its bit pattern so that the same
// integer arithmetic gives the same results on every machine and in the
// 16-bit build.
struct Double {
    Unsigned64 bits;
};

// Reads the number at the start of the text. Error 13 for a type mark that
// does not fit the number, else error 6 for a decimal number too large for a
// double.
Double scan_number(StringValue text);

// The greatest whole number not greater than the value.
Double round_down(Double value);

// A whole number from -32768 to 32767, unchanged; error 6 for any other.
int16_t to_integer16(Double value);

// to_integer16(round_down(scan_number(text))).
int16_t LAPDOZER_FRAMED argument_number(StringValue text);
