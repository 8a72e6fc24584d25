// PEEKBIOS file: writes the 256 bytes of the BIOS data area to the file,
// read through segment 0, not through the program's own way to segment 40h.
#include "runtime/frame/run_time_error.h"
#include "tests/dos/tool.h"

void start_program() {
    uint8_t bytes[256];
    for (uint16_t offset = 0; offset < 256; ++offset)
        bytes[offset] = dos::far_read_byte(0, static_cast<uint16_t>(0x400 + offset));
    tool::write_file(tool::first_word(), bytes, sizeof bytes);
    dos::terminate(0);
}
