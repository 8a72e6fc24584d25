// I/O ports and the interrupt flag of the PC.
#include "platform/ports.h"

#include "platform/dos/system_calls.h"

namespace platform {

uint8_t read_port(uint16_t port) { return dos_read_port(port); }
void write_port(uint16_t port, uint8_t value) { dos_write_port(port, value); }

uint16_t disable_interrupts() {
    uint16_t flags = dos_flags();
    dos_disable_interrupts();
    return flags;
}

void restore_interrupts(uint16_t flags) {
    if ((flags & INTERRUPT_FLAG) != 0) dos_enable_interrupts();
}

void enable_interrupts() { dos_enable_interrupts(); }

}  // namespace platform
