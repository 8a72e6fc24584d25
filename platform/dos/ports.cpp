// I/O ports and the interrupt flag of the PC.
#include "platform/ports.h"

#include "platform/dos/system_calls.h"

namespace {
const uint16_t INTERRUPT_FLAG = 0x0200;
}

namespace platform {

uint8_t read_port(uint16_t port) { return dos_read_port(port); }
void write_port(uint16_t port, uint8_t value) { dos_write_port(port, value); }

bool disable_interrupts() {
    bool enabled = (dos_flags() & INTERRUPT_FLAG) != 0;
    dos_disable_interrupts();
    return enabled;
}

void restore_interrupts(bool enabled) {
    if (enabled) dos_enable_interrupts();
}

void enable_interrupts() { dos_enable_interrupts(); }

}  // namespace platform
