// The arithmetic behind the argument numbers: chosen once at start-up.
#pragma once

#include <cstdint>

enum class ArithmeticMode : uint8_t {
    coprocessor,
    software,  // truncates results below 2^-1022 instead of rounding them
};

namespace arithmetic_mode_detail {
// Read on every conversion step, so it is read inline.
extern ArithmeticMode chosen;
}  // namespace arithmetic_mode_detail

inline ArithmeticMode arithmetic_mode() { return arithmetic_mode_detail::chosen; }
void set_arithmetic_mode(ArithmeticMode mode);
