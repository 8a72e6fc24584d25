// The BIOS equipment word (interrupt 11h).
#pragma once

#include "platform/compiler.h"

namespace platform {

// Bit 1: a numeric coprocessor is installed.
const uint16_t EQUIPMENT_COPROCESSOR = 0x0002;

uint16_t equipment_word();

}  // namespace platform
