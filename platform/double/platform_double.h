// The in-memory double of the platform: every service is a field that a test
// sets or reads, and the end of the program returns to the test.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "platform/equipment.h"

namespace platform_double {

inline constexpr int VIDEO_ROWS = 50;
inline constexpr int VIDEO_COLUMNS = 80;

// The display: what the BIOS answers, the cursor, and the video memory as
// cells of character and attribute. Rows and columns from 0, as the BIOS has
// them.
struct Video {
    uint8_t mode = 3;
    uint8_t columns = 80;
    uint8_t page = 0;
    bool ega = true;
    bool vga = true;
    uint8_t font_rows = 25;
    bool hercules = false;
    uint8_t hercules_dh = 0;
    uint8_t cursor_row = 0;
    uint8_t cursor_column = 0;
    uint16_t cursor_shape = 0x0607;
    uint16_t segment = 0;
    bool wait_for_retrace = false;
    uint8_t characters[VIDEO_ROWS * VIDEO_COLUMNS];
    uint8_t attributes[VIDEO_ROWS * VIDEO_COLUMNS];
    std::vector<std::string> log;  // mode, page, scroll, clear, palette, shape, hercules
    int block_writes = 0;

    Video();
    // The characters of one row, 1 being the top, over the mode's columns.
    std::string row(int row) const;
};

struct State {
    platform::SystemVersion version{5, 0};
    std::string command_tail = "\r";  // ended by CR, as DOS hands it over
    std::vector<uint8_t> environment{0};
    bool has_environment = true;
    uint16_t equipment_word = platform::EQUIPMENT_COPROCESSOR;
    uint16_t coprocessor_faults = 0;  // a status word as the NMI's entry would keep it
    uint16_t output_information = 0;  // a file
    uint16_t input_information = 0;
    std::string output;               // bytes written to handle 1, in order
    std::string keys;                 // keys still to be read
    uint8_t bios_data[256]{};
    std::vector<std::string> log;     // service calls worth an order check
    bool vectors_logged = true;       // off for runs by the million
    platform::InterruptVector vectors[256]{};  // by number
    // The ledger, by the kinds of platform::Vector: the vectors asked for,
    // the value first found on each vector changed, and the order of the
    // first changes.
    bool vectors_known[platform::Vector::count]{};
    std::optional<platform::InterruptVector> vectors_found[platform::Vector::count];
    std::vector<platform::Vector::Kind> vectors_changed;
    uint8_t low_memory[0x600]{};
    uint8_t mask_register = 0xB8;
    bool interrupts_enabled = true;
    uint8_t break_checking = 1;
    uint16_t extended_error = 0;
    // When set, the next BIOS data access fails as a device would.
    bool bios_data_fails = false;
    platform::CriticalError bios_data_failure{};
    // The code address every error reports, when set.
    std::optional<platform::CodeAddress> location;
    Video video;
    bool ended = false;
    uint8_t return_code = 0xFF;
};

extern State state;

// Gives every service its start value.
void reset();

// Runs the program on the double until it ends.
void run_program();

// Runs one step of the program, such as a single call of a run-time service,
// as if it were the whole run: a step that ends the program, with a run-time
// error say, comes back here. True when the step ended the program; the
// output and the return code are in the state as for a whole run.
bool run_step(const std::function<void()>& step);

// Enters a handler the way the processor or the system would, through the
// vector the run time installed.
[[gnu::noinline]] void enter_handler(platform::RunTimeHandler::Kind handler);

// A number as the log writes it: upper-case hexadecimal digits, with
// leading zeros to the given count.
std::string hex(unsigned value, int digits);

// The entries with a log line: the vectors, the break setting, the port,
// the interrupt flag, the low memory and the end, in order.
std::vector<std::string> machine_log();

inline constexpr uint16_t CONSOLE =
    platform::DEVICE_CHARACTER | platform::DEVICE_CONSOLE_INPUT | platform::DEVICE_CONSOLE_OUTPUT;

}  // namespace platform_double
