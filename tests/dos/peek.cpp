// PEEK file: writes to the file the interrupt vector table (0000:0000, 1024
// bytes), the BIOS data area (0000:0400, 256 bytes), the system's
// break-checking setting (1 byte), the segment this tool was loaded at
// (2 bytes, low byte first), where the system also loads the next program,
// and the four bytes at 0000:0512.
// Segment 0 is not the way the program itself reaches the BIOS data area.
#include "runtime/frame/run_time_error.h"
#include "tests/dos/tool.h"

void start_program() {
    static uint8_t bytes[1287];
    for (uint16_t offset = 0; offset < 1280; ++offset) bytes[offset] = dos::far_read_byte(0, offset);
    bytes[1280] = dos::get_break_checking();
    uint16_t segment = dos::program_segment();
    bytes[1281] = static_cast<uint8_t>(segment & 0xFF);
    bytes[1282] = static_cast<uint8_t>(segment >> 8);
    for (uint16_t index = 0; index < 4; ++index) bytes[1283 + index] = dos::far_read_byte(0, static_cast<uint16_t>(0x512 + index));
    tool::write_file(tool::first_word(), bytes, sizeof bytes);
    dos::terminate(0);
}
