// The BIOS equipment word (interrupt 11h), and the coprocessor's faults as
// its interrupt brings them.
#pragma once

#include "platform/compiler.h"

namespace platform {

// Bit 1: a numeric coprocessor is installed.
const uint16_t EQUIPMENT_COPROCESSOR = 0x0002;

uint16_t equipment_word();

// The status word that the coprocessor held at the unmasked faults that its
// interrupt (the NMI) brought since the last call, their flags cleared by
// the interrupt's entry, which then returned to the interrupted code; 0 when
// none came. Where no interrupt brings the faults, always 0.
uint16_t take_coprocessor_faults();

}  // namespace platform
