/*
 * Holds the arithmetic mode, coprocessor until set_arithmetic_mode changes it.
 */
#include "runtime/numbers/arithmetic_mode.h"

ArithmeticMode::Kind arithmetic_mode_detail::chosen = ArithmeticMode::coprocessor;

void set_arithmetic_mode(ArithmeticMode::Kind mode) { arithmetic_mode_detail::chosen = mode; }
