// The BIOS equipment word (interrupt 11h).
#pragma once

#include <cstdint>

namespace platform {

// Bit 1: a numeric coprocessor is installed.
inline constexpr uint16_t EQUIPMENT_COPROCESSOR = 0x0002;

uint16_t equipment_word();

}  // namespace platform
