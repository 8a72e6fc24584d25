// The BIOS equipment word, interrupt 11h.
#include "platform/equipment.h"

namespace platform {

uint16_t equipment_word() {
    uint16_t word;
    asm volatile("int $0x11" : "=a"(word));
    return word;
}

}  // namespace platform
