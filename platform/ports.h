// The processor's interrupt flag and the I/O ports the run time touches.
#pragma once

#include "platform/compiler.h"

namespace platform {

const uint16_t INTERRUPT_MASK_PORT = 0x21;
const uint16_t HERCULES_CONFIGURATION_PORT = 0x3BF;

uint8_t read_port(uint16_t port);
void write_port(uint16_t port, uint8_t value);

// Disables maskable interrupts and gives the processor's flags word as it
// was, of which only the interrupt flag counts; a word, which the DOS
// build takes as it stands, where a bool would be made 0 or 1 again.
const uint16_t INTERRUPT_FLAG = 0x0200;
uint16_t disable_interrupts();
// Puts the interrupt flag back as disable_interrupts found it.
void restore_interrupts(uint16_t flags);
void enable_interrupts();

}  // namespace platform
