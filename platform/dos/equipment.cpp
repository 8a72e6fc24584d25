// The BIOS equipment word of the PC.
#include "platform/equipment.h"

#include "platform/dos/system_calls.h"

namespace platform {

uint16_t equipment_word() { return dos::equipment_word(); }

}  // namespace platform
