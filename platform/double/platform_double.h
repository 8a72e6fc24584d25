// The in-memory double of the platform: every service is a field that a test
// sets or reads, and the end of the program returns to the test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "platform/equipment.h"

namespace platform_double {

struct State {
    platform::SystemVersion version{5, 0};
    std::string command_tail = "\r";  // ended by CR, as DOS hands it over
    std::vector<uint8_t> environment{0};
    bool has_environment = true;
    uint16_t equipment_word = platform::EQUIPMENT_COPROCESSOR;
    uint16_t output_information = 0;  // a file
    uint16_t input_information = 0;
    std::string output;               // bytes written to handle 1, in order
    std::string keys;                 // keys still to be read
    uint8_t bios_data[256]{};
    std::vector<std::string> log;     // service calls worth an order check
    platform::CriticalErrorHandler critical_handler = nullptr;
    bool ended = false;
    uint8_t return_code = 0xFF;
};

extern State state;

// Gives every service its start value.
void reset();

// Runs the program on the double until it ends, and gives its output.
void run_program();

// Runs one step of the program, such as a single call of a run-time service,
// as if it were the whole run: a step that ends the program, with a run-time
// error say, comes back here. True when the step ended the program; the
// output and the return code are in the state as for a whole run.
bool run_step(const std::function<void()>& step);

inline constexpr uint16_t CONSOLE =
    platform::DEVICE_CHARACTER | platform::DEVICE_CONSOLE_INPUT | platform::DEVICE_CONSOLE_OUTPUT;

}  // namespace platform_double
