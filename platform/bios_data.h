// The BIOS data area, segment 0x0040.
#pragma once

#include <cstdint>

namespace platform {

// Each read gives the byte's value at that moment; each write stores one byte
// and nothing else. A device failure reaches the critical-error handler.
uint8_t read_bios_data_byte(uint16_t offset);
void write_bios_data_byte(uint16_t offset, uint8_t value);

}  // namespace platform
