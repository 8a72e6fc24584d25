// The cases on which the integer engine of the decimal conversion runs both
// in NUMBERS.COM, built by Open Watcom for DOS, and in the host test that
// compares its output: the same code must give the same bits where int has
// 16 bits. C++98, for both compilers.
#pragma once

#include "platform/compiler.h"

#include "runtime/numbers/decimal_conversion.h"
#include "runtime/numbers/unsigned64.h"
#include "tests/unsigned64_cases.h"

struct NumberEngineCase {
    uint64_t digits;  // from 2^56 to 2^60, as the scanned digits lie
    int16_t exponent;
};

// Values at the ends of the scaled range: the smallest normal double and its
// neighbour below, the smallest subnormal one and the halfway point below
// it, the lower clamp of the exponent, the largest double and the overflow
// threshold.
const uint8_t FIXED_NUMBER_CASE_COUNT = 12;
const NumberEngineCase FIXED_NUMBER_CASES[FIXED_NUMBER_CASE_COUNT] = {
    {300000000000000000ull, -341},  // 3E-324
    {100000000000000000ull, -327},  // 1E-310
    {100000000000000000ull, -346},  // 1E-329, the clamp
    {222507385850720140ull, -325},  // 2^-1022
    {222507385850720110ull, -325},  // just below it
    {494065645841246540ull, -341},  // 2^-1074
    {247032822920623280ull, -341},  // half of it, above
    {247032822920623270ull, -341},  // half of it, below
    {100000000000000000ull, 0},
    {999999999999999999ull, 290},
    {179769313486231570ull, 291},   // the largest double
    {999999999999999999ull, 314},   // past the threshold
};

const uint16_t GENERATED_NUMBER_CASE_COUNT = 300;

// The next generated case from the seed, which it advances: every other one
// lies where the result is subnormal or 0.
inline NumberEngineCase generated_number_case(uint32_t& seed) {
    const uint32_t MULTIPLIER = 1103515245;
    const uint32_t INCREMENT = 12345;
    const uint32_t SUBNORMAL_CHOICE = 0x10000;
    uint32_t words[3];
    for (uint8_t index = 0; index < 3; ++index) {
        seed = seed * MULTIPLIER + INCREMENT;
        words[index] = seed;
    }
    NumberEngineCase found;
    found.digits = ((static_cast<uint64_t>(words[0]) << 32 | words[1]) >> 4) | 0x0100000000000000ull;
    uint32_t spread = (words[2] & SUBNORMAL_CHOICE) != 0 ? 24 : 661;
    found.exponent = static_cast<int16_t>(static_cast<int32_t>((words[2] >> 17) % spread) - 346);
    return found;
}

const uint32_t NUMBER_CASE_SEED = 20261223;

// One line for a case: the digits, the exponent as 16 bits, the scaled
// extended value (significand, sign and exponent), and the double in both
// rules for a value below OVERFLOW_THRESHOLD, else two zeros; in hex, each
// field followed by a blank, the last by a line feed.
const uint8_t NUMBER_CASE_LINE_LENGTH = 78;

inline uint8_t* put_hex(uint8_t* at, uint64_t value, uint8_t digits) {
    for (uint8_t index = digits; index > 0; --index) {
        uint8_t nibble = static_cast<uint8_t>((value >> (4 * (index - 1))) & 0xF);
        *at++ = static_cast<uint8_t>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
    }
    *at++ = ' ';
    return at;
}

inline uint8_t* put_hex(uint8_t* at, const Unsigned64& value) {
    at = put_hex(at, high_half(value), 8);
    return put_hex(at - 1, low_half(value), 8);
}

inline void number_case_line(NumberEngineCase tested, uint8_t* line) {
    Unsigned64 digits = unsigned64(static_cast<uint32_t>(tested.digits >> 32), static_cast<uint32_t>(tested.digits));
    Extended value;
    scale_decimal(digits, tested.exponent, value);
    bool overflow = reaches_overflow_threshold(value);
    uint8_t* at = put_hex(line, tested.digits, 16);
    at = put_hex(at, static_cast<uint16_t>(tested.exponent), 4);
    at = put_hex(at, value.significand);
    at = put_hex(at, value.sign_exponent, 4);
    Unsigned64 rounded = unsigned64(0, 0);
    Unsigned64 truncated = unsigned64(0, 0);
    if (!overflow) {
        extended_to_double(value, SubnormalResults::rounded, rounded);
        extended_to_double(value, SubnormalResults::truncated, truncated);
    }
    at = put_hex(at, rounded);
    at = put_hex(at, truncated);
    at[-1] = '\n';
}

// One line for an ordered pair of the 64-bit values: their full product,
// high half then low, the left value × the right one's lowest word + its
// third byte, the left value shifted right by the right one's lowest 6
// bits, and shifted left once; in hex, as above. On DOS these are the word
// spelling's, on its own instructions; on the host the portable spelling's.
const uint8_t UNSIGNED64_CASE_LINE_LENGTH = 5 * 17;

inline void unsigned64_case_line(uint64_t left_bits, uint64_t right_bits, uint8_t* line) {
    Unsigned64 left = from_uint64(left_bits);
    Unsigned64 right = from_uint64(right_bits);
    Unsigned128 product;
    full_multiplication(left, right, product);
    uint8_t* at = put_hex(line, product.high);
    at = put_hex(at, product.low);
    Unsigned64 changed = left;
    multiply_add(changed, right.words[0], static_cast<uint8_t>(right.words[1]));
    at = put_hex(at, changed);
    changed = left;
    shift_right(changed, static_cast<uint8_t>(right.words[0] & 63));
    at = put_hex(at, changed);
    changed = left;
    shift_left_once(changed);
    at = put_hex(at, changed);
    at[-1] = '\n';
}
