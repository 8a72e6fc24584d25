// The processor's interrupt flag and the I/O ports the run time touches.
#pragma once

#include "platform/compiler.h"

namespace platform {

const uint16_t INTERRUPT_MASK_PORT = 0x21;
const uint16_t HERCULES_CONFIGURATION_PORT = 0x3BF;

uint8_t read_port(uint16_t port);
void write_port(uint16_t port, uint8_t value);

// Disables maskable interrupts and gives the flag as it was.
bool disable_interrupts();
// Puts the interrupt flag back as disable_interrupts found it.
void restore_interrupts(bool enabled);
void enable_interrupts();

}  // namespace platform
