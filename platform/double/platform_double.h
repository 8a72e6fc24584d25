// The in-memory double of the platform: every service is a field that a test
// sets or reads, and the end of the program returns to the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_services.h"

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
    uint16_t output_information = 0;  // a file
    uint16_t input_information = 0;
    std::string output;               // bytes written to handle 1, in order
    std::string keys;                 // keys still to be read
    uint8_t bios_data[256]{};
    std::vector<std::string> log;     // service calls worth an order check
    platform::CriticalErrorHandler critical_handler = nullptr;
    Video video;
    bool ended = false;
    uint8_t return_code = 0xFF;
};

extern State state;

// Gives every service its start value.
void reset();

// Runs the program on the double until it ends, and gives its output.
void run_program();

inline constexpr uint16_t CONSOLE =
    platform::DEVICE_CHARACTER | platform::DEVICE_CONSOLE_INPUT | platform::DEVICE_CONSOLE_OUTPUT;

}  // namespace platform_double
