// The BIOS equipment word of the PC, and the coprocessor's faults as the
// NMI's entry keeps them.
#include "platform/equipment.h"

#include "platform/dos/system_calls.h"

// Set by the NMI's entry, which runs between any two instructions.
extern "C" volatile uint16_t coprocessor_fault_status;

namespace platform {

uint16_t equipment_word() { return dos_equipment_word(); }

// The faults are taken after the step whose wait let the NMI in, so no other
// can come between the read and the clear.
uint16_t take_coprocessor_faults() {
    uint16_t status = coprocessor_fault_status;
    coprocessor_fault_status = 0;
    return status;
}

}  // namespace platform
