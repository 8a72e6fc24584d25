#include "runtime/numbers/arithmetic_mode.h"

ArithmeticMode arithmetic_mode_detail::chosen = ArithmeticMode::coprocessor;

void set_arithmetic_mode(ArithmeticMode mode) { arithmetic_mode_detail::chosen = mode; }
