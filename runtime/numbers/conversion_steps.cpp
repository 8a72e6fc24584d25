// The three steps of argument_number one by one. The program itself calls
// argument_number alone, so its link takes none of them in.
#include "runtime/numbers/argument_number.h"

#include "runtime/numbers/arithmetic_engine.h"

Double scan_number(StringValue text) {
    ScannedNumber number;
    scan_text(text, number);
    check_type_mark(number);
    Double value;
    value_with(chosen_engine(), number, value.bits);
    return value;
}

Double round_down(Double value) {
    round_down_with(chosen_engine(), value.bits);
    return value;
}

int16_t to_integer16(Double value) { return to_integer16_with(chosen_engine(), value.bits); }
