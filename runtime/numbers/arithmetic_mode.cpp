#include "runtime/numbers/arithmetic_mode.h"

namespace {
ArithmeticMode mode = ArithmeticMode::coprocessor;
}

ArithmeticMode arithmetic_mode() { return mode; }
void set_arithmetic_mode(ArithmeticMode chosen) { mode = chosen; }
