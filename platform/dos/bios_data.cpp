// The BIOS data area and the low memory of the PC, reached through a segment
// register.
#include "platform/bios_data.h"

#include "platform/dos/system_calls.h"

namespace {
const uint16_t BIOS_DATA_SEGMENT = 0x0040;
const uint16_t LOW_MEMORY_SEGMENT = 0x0000;
}  // namespace

namespace platform {

uint8_t read_bios_data_byte(uint16_t offset) { return dos::far_read_byte(BIOS_DATA_SEGMENT, offset); }

void write_bios_data_byte(uint16_t offset, uint8_t value) {
    dos::far_write_byte(BIOS_DATA_SEGMENT, offset, value);
}

uint16_t read_low_memory_word(uint16_t offset) { return dos::far_read_word(LOW_MEMORY_SEGMENT, offset); }

void write_low_memory_word(uint16_t offset, uint16_t value) {
    dos::far_write_word(LOW_MEMORY_SEGMENT, offset, value);
}

}  // namespace platform
