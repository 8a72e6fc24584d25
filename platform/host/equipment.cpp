// The equipment word of a POSIX host: its coprocessor bit stands for an x87
// unit, which every x86 host has.
#include "platform/equipment.h"

#include "platform/facts.h"

namespace platform {

uint16_t equipment_word() { return LAPDOZER_X87 ? EQUIPMENT_COPROCESSOR : 0; }

// The host's x87 steps read the status word themselves: no interrupt brings
// a fault.
uint16_t take_coprocessor_faults() { return 0; }

}  // namespace platform
