// Until the screen model lands, console output at the console takes the
// same byte stream as a redirected output.
#include "runtime/console/screen.h"

#include "platform/dos_services.h"
#include "runtime/console/console.h"

namespace {
uint8_t column = 1;
}

void screen_start() { column = 1; }
void screen_end() {}

void screen_write_byte(uint8_t byte) {
    if (byte == 0x0D || byte == 0x0A) {
        const uint8_t line_end[2] = {0x0D, 0x0A};
        platform::write_standard_output(line_end, 2);
        column = 1;
        return;
    }
    if (byte == 0x00) return;
    platform::write_standard_output(&byte, 1);
    ++column;
}

void screen_follow_line_end() { column = 1; }
uint8_t screen_cursor_column() { return column; }
