// The values on which the operations of the 64-bit value type are checked:
// both spellings against each other on the host, and the DOS build's word
// spelling, on its own instructions, against the host build. C++98, for
// both compilers.
#pragma once

#include "platform/compiler.h"

// Values that reach every carry: zero and one, the ends of each word and
// each half, the top bit, alternate bits, and significands of the
// conversion (10^18 - 1, the overflow threshold, 10^-1, 10^16).
const uint8_t UNSIGNED64_CASE_COUNT = 19;
const uint64_t UNSIGNED64_CASES[UNSIGNED64_CASE_COUNT] = {
    0x0000000000000000ull, 0x0000000000000001ull, 0x000000000000FFFFull, 0x0000000000010000ull,
    0x00000000FFFFFFFFull, 0x0000000100000000ull, 0x0000FFFF0000FFFFull, 0x7FFFFFFFFFFFFFFFull,
    0x8000000000000000ull, 0x8000000000000001ull, 0xAAAAAAAAAAAAAAAAull, 0x5555555555555555ull,
    0xFFFFFFFF00000000ull, 0xFFFFFFFFFFFFFFFEull, 0xFFFFFFFFFFFFFFFFull, 0x0DE0B6B3A763FFFFull,
    0xFFFFFFFFFFFFFC00ull, 0xCCCCCCCCCCCCCCCDull, 0x8E1BC9BF04000000ull,
};
