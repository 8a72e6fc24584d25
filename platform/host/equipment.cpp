// The equipment word of a POSIX host: its coprocessor bit stands for an x87
// unit, which every x86 host has.
#include "platform/equipment.h"

#include "platform/facts.h"

namespace platform {

uint16_t equipment_word() { return LAPDOZER_X87 ? EQUIPMENT_COPROCESSOR : 0; }

}  // namespace platform
