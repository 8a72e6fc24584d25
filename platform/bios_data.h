// The BIOS data area, segment 0x0040.
#pragma once

#include "platform/compiler.h"

namespace platform {

// Each read gives the byte's value at that moment; each write stores one byte
// and nothing else, and a read after it gives the byte written. A stand-in
// for the BIOS data area may hold a write back until the standby delay's
// pair is whole and then store both bytes at once, so that a failure never
// leaves half a pair. A device failure reaches the critical-error handler.
uint8_t read_bios_data_byte(uint16_t offset);
void write_bios_data_byte(uint16_t offset, uint8_t value);

}  // namespace platform

namespace platform {

// The fixed bytes of segment 0x0000 that the run time keeps the saved timer
// tick vector in (0000:0512 to 0000:0515), as words: low byte first.
uint16_t read_low_memory_word(uint16_t offset);
void write_low_memory_word(uint16_t offset, uint16_t value);

}  // namespace platform
