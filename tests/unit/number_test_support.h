// Runs single calls of the number services on the platform double, so that a
// call that raises a run-time error comes back to the test.
#pragma once

#include <string>

#include "platform/equipment.h"
#include "runtime/console/console.h"
#include "runtime/numbers/argument_number.h"
#include "runtime/numbers/arithmetic_mode.h"
#include "runtime/numbers/floating_point.h"
#include "runtime/run_time_error.h"
#include "runtime/string_area.h"
#include "tests/unit/run_double.h"

inline StringValue string_value(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size())};
}

// What one call gave: its result, or the run-time error that ended the run
// (0 when there was none).
template <class Result>
struct Outcome {
    Result value{};
    ErrorCode error = 0;
};

// Starts a run on the double in the mode given, as the set-up chooses it
// from the equipment word: the number services then run under the control
// word of a real run.
inline void start_arithmetic(ArithmeticMode::Kind mode) {
    platform_double::reset();
    platform_double::state.equipment_word = mode == ArithmeticMode::coprocessor ? platform::EQUIPMENT_COPROCESSOR : 0;
    setup_floating_point(platform::environment_block());
    console_start();
}

// The error is told by its text in the report, so that a longer report
// still reads the same. The run ends by a long jump past the call, so the
// call must not own anything that needs destroying. A call that does not end
// the run is followed by the shut-down that the end steps would do.
template <class Call>
auto run_call(ArithmeticMode::Kind mode, Call call) -> Outcome<decltype(call())> {
    start_arithmetic(mode);
    Outcome<decltype(call())> outcome;
    if (!platform_double::run_step([&] { outcome.value = call(); })) {
        shutdown_floating_point();
        return outcome;
    }
    for (ErrorCode code : {ERROR_OVERFLOW, ERROR_DIVISION_BY_ZERO, ERROR_TYPE_MISMATCH})
        if (platform_double::state.output.find(text_of(code)) != std::string::npos) outcome.error = code;
    if (outcome.error == 0) outcome.error = 0xFFFF;  // ended without one of these
    return outcome;
}

inline Outcome<int16_t> argument_outcome(const std::string& text, ArithmeticMode::Kind mode) {
    StringValue value = string_value(text);
    return run_call(mode, [value] { return argument_number(value); });
}

inline Outcome<uint64_t> scan_outcome(const std::string& text, ArithmeticMode::Kind mode) {
    StringValue value = string_value(text);
    return run_call(mode, [value] { return to_uint64(scan_number(value).bits); });
}
