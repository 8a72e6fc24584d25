// The arithmetic behind the argument numbers: chosen once at start-up.
#pragma once

#include <cstdint>

enum class ArithmeticMode : uint8_t {
    coprocessor,
    software,  // truncates results below 2^-1022 instead of rounding them
};

ArithmeticMode arithmetic_mode();
void set_arithmetic_mode(ArithmeticMode mode);
