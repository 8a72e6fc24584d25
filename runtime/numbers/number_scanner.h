// The grammar walk of an argument number: what the text says, before any
// arithmetic turns it into a double.
#pragma once

#include "platform/compiler.h"

#include "runtime/numbers/unsigned64.h"
#include "runtime/string_area.h"

const uint16_t SCAN_LIMIT = 255;        // characters one scan examines
const uint8_t SIGNIFICANT_DIGITS = 18;  // later digits are dropped
const int16_t EXPONENT_CAP = 32767;     // largest written exponent
const int16_t MIN_DECIMAL_EXPONENT = -346;
const int16_t MAX_DECIMAL_EXPONENT = 314;

struct ScannedNumber {
    bool radix;     // written after "&H", "&O" or a lone "&"
    bool negative;  // a minus sign was written

    // A decimal number is M × 10^exponent, M being the first
    // SIGNIFICANT_DIGITS digits from the first nonzero one padded with zeros
    // to that many (10^17 <= M < 10^18), which padded_digits gives. The scan
    // keeps the digits it took, taken of them, as their value; taken is 0
    // when the text has no nonzero digit. exponent is clamped to the
    // decimal exponent bounds.
    Unsigned64 digits;
    uint8_t taken;
    int16_t exponent;

    // A radix number: the accumulator after the sign, read as a signed
    // 32-bit number, or as a 16-bit one when it lies from 0 to 0xFFFF and
    // no "&" follows.
    int32_t radix_value;

    // Where the number ended and the character there, after ignored blanks
    // for a decimal number; 0 at the end of the text or at the scan limit.
    uint16_t end;
    uint8_t mark;

    // What the type-mark test takes the number for: whether it is written
    // as an integer, and its value as sign and magnitude (the magnitude of
    // a decimal number stops growing just above 2^31, and is kept only for
    // one written as an integer).
    bool integer_form;
    bool integer_negative;
    uint32_t integer_magnitude;
};

// Fills number from the text; a reference, not a result, because Open
// Watcom copies a returned structure once more.
void scan_text(StringValue text, ScannedNumber& number);

// M of a decimal number with a nonzero digit, into digits. Only the
// conversion needs it, so the scan does not pad its digits.
void padded_digits(const ScannedNumber& number, Unsigned64& digits);

// Whether the type-mark test takes the number for an integer from
// -(most + 1) to most.
bool integer_within(const ScannedNumber& number, uint32_t most);

// Error 13 when the number ends at a "%" or "&" that its value does not fit.
void check_type_mark(const ScannedNumber& number);
