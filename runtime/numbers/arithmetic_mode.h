// The arithmetic behind the argument numbers: chosen once at start-up.
#pragma once

#include "platform/compiler.h"

struct ArithmeticMode {
    enum Kind {
        coprocessor,
        software,  // truncates results below 2^-1022 instead of rounding them
    };
};

namespace arithmetic_mode_detail {
// Read on every conversion step, so it is read inline.
extern ArithmeticMode::Kind chosen;
}  // namespace arithmetic_mode_detail

inline ArithmeticMode::Kind arithmetic_mode() { return arithmetic_mode_detail::chosen; }
void set_arithmetic_mode(ArithmeticMode::Kind mode);
