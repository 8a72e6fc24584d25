// The BIOS data area of the PC, reached through a segment register.
#include "platform/bios_data.h"

#include "platform/dos/system_calls.h"

namespace {
constexpr uint16_t BIOS_DATA_SEGMENT = 0x0040;
}

namespace platform {

uint8_t read_bios_data_byte(uint16_t offset) { return dos::far_read_byte(BIOS_DATA_SEGMENT, offset); }

void write_bios_data_byte(uint16_t offset, uint8_t value) {
    dos::far_write_byte(BIOS_DATA_SEGMENT, offset, value);
}

}  // namespace platform
