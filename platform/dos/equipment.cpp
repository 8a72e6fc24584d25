// The BIOS equipment word of the PC.
#include "platform/equipment.h"

#include "platform/dos/system_calls.h"

namespace platform {

uint16_t equipment_word() { return dos_equipment_word(); }

}  // namespace platform
