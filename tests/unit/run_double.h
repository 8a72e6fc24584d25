// Runs the whole program on the platform double.
#pragma once

#include <string>

#include "platform/double/platform_double.h"
#include "runtime/frame/message_table.h"

struct ProgramRun {
    std::string output;
    int hours;
    int minutes;
};

inline ProgramRun run_with_tail(const std::string& tail, int hours = 0, int minutes = 0) {
    platform_double::reset();
    platform_double::state.command_tail = tail + "\r";
    platform_double::state.bios_data[0xC9] = static_cast<uint8_t>(hours);
    platform_double::state.bios_data[0xC8] = static_cast<uint8_t>(minutes);
    platform_double::run_program();
    return {platform_double::state.output, platform_double::state.bios_data[0xC9],
            platform_double::state.bios_data[0xC8]};
}

// The text that a run-time error report gives for the error.
inline std::string text_of(ErrorCode code) {
    StringValue text = error_text(code);
    return {reinterpret_cast<const char*>(text.bytes), text.length};
}
