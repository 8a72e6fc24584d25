// Placeholder until the decimal engine lands: decimal digits only.
#include "runtime/numbers/argument_number.h"

#include "runtime/frame/run_time_error.h"

Double scan_number(StringValue text) {
    int32_t value = 0;
    bool negative = false;
    uint16_t index = 0;
    while (index < text.length && text[index] == ' ') ++index;
    if (index < text.length && text[index] == '-') negative = true, ++index;
    for (; index < text.length && text[index] >= '0' && text[index] <= '9'; ++index) {
        value = value * 10 + (text[index] - '0');
        if (value > 100000) raise_error(ERROR_OVERFLOW);
    }
    return {static_cast<uint64_t>(negative ? -value : value)};
}

Double round_down(Double value) { return value; }

int16_t to_integer16(Double value) {
    auto number = static_cast<int64_t>(value.bits);
    if (number < -32768 || number > 32767) raise_error(ERROR_OVERFLOW);
    return static_cast<int16_t>(number);
}

int16_t argument_number(StringValue text) { return to_integer16(round_down(scan_number(text))); }
