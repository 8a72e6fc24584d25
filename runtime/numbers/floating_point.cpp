#include "runtime/numbers/floating_point.h"

#include "platform/dos_services.h"
#include "platform/equipment.h"
#include "runtime/frame/program_entries.h"
#include "runtime/frame/run_time_error.h"
#include "runtime/numbers/arithmetic_mode.h"
#include "runtime/numbers/x87_arithmetic.h"

namespace {

#if LAPDOZER_X87
// The x87 control word as the set-up found it, for the shut-down.
bool coprocessor_in_use = false;
uint16_t control_word_found;
#endif

// The vectors that the set-up takes over. With coprocessor arithmetic: the
// coprocessor's fault interrupt (the NMI) and Ctrl-C. In every mode: the
// entries of the arithmetic instructions, 34h to 3Dh. The platform's ledger
// keeps what they held.
using platform::Vector;

void take_over_coprocessor_vectors() {
    platform::set_interrupt_vector(Vector::nmi, platform::handler_vector(platform::RunTimeHandler::coprocessor_fault));
    platform::set_interrupt_vector(Vector::ctrl_c, platform::handler_vector(platform::RunTimeHandler::coprocessor_break));
}

// The program's arithmetic never goes through these interrupts; an entry
// that returns at once stands on each, in case anything does.
void take_over_arithmetic_vectors() {
    platform::InterruptVector entry = platform::handler_vector(platform::RunTimeHandler::arithmetic_entry);
    for (Vector::Kind kind = Vector::arithmetic_first; kind <= Vector::arithmetic_last; kind = platform::next_vector(kind))
        platform::set_interrupt_vector(kind, entry);
}

// Ctrl-C is not put back here: the end steps' last undoing of the ledger
// does that.
void put_back_vectors() {
    for (Vector::Kind kind = Vector::arithmetic_first; kind <= Vector::arithmetic_last; kind = platform::next_vector(kind))
        platform::restore_interrupt_vector(kind);
    platform::restore_interrupt_vector(Vector::nmi);
}

// The value of the first entry whose first five bytes are "NO87=", or
// nullptr when there is none.
const uint8_t* no87_value(const uint8_t* environment) {
    static const uint8_t NAME[] = {'N', 'O', '8', '7', '='};
    const uint8_t* const NO_VALUE = nullptr;
    if (environment == nullptr) return NO_VALUE;
    for (const uint8_t* entry = environment; *entry != 0; ++entry) {
        // The entry's NUL differs from every byte of the name, so the
        // comparison never reads past it.
        uint8_t matched = 0;
        while (matched < sizeof NAME && entry[matched] == NAME[matched]) ++matched;
        if (matched == sizeof NAME) return entry + sizeof NAME;
        while (*entry != 0) ++entry;
    }
    return NO_VALUE;
}

// The value without its leading blanks, trailing ones kept, then CR LF; an
// empty value or one of blanks only writes nothing.
void write_no87_value(const uint8_t* value) {
    while (*value == ' ') ++value;
    if (*value == 0) return;
    const uint8_t* end = value;
    while (*end != 0) ++end;
    while (value != end) {
        size_t left = static_cast<size_t>(end - value);
        uint16_t count = static_cast<uint16_t>(left < 0xFFFF ? left : 0xFFFF);
        platform::write_standard_output(value, count);
        value += count;
    }
    static const uint8_t LINE_END[] = {0x0D, 0x0A};
    platform::write_standard_output(LINE_END, sizeof LINE_END);
}

}  // namespace

// The integer engine, which stands in for the software arithmetic, keeps no
// control word or flags: it always works as START_CONTROL_WORD says. The one
// x87 step that can meet an unmasked fault reads the status word when it
// ends and raises what it finds, where the NMI would have raised it at the
// next wait; so the NMI entry passes every NMI on.
void setup_floating_point(const uint8_t* environment) {
    shutdown_floating_point();
    const uint8_t* value = no87_value(environment);
    if (value != nullptr) {
        write_no87_value(value);
        set_arithmetic_mode(ArithmeticMode::software);
    } else {
        bool present = (platform::equipment_word() & platform::EQUIPMENT_COPROCESSOR) != 0;
        set_arithmetic_mode(present ? ArithmeticMode::coprocessor : ArithmeticMode::software);
        if (present) take_over_coprocessor_vectors();
    }
    take_over_arithmetic_vectors();
#if LAPDOZER_X87
    if (arithmetic_mode() == ArithmeticMode::coprocessor) {
        control_word_found = x87::control_word();
        coprocessor_in_use = true;
    }
#endif
    reset_floating_point();
}

void reset_floating_point() {
#if LAPDOZER_X87
    if (coprocessor_in_use) x87::initialize(START_CONTROL_WORD);
#endif
}

void shutdown_floating_point() {
#if LAPDOZER_X87
    if (coprocessor_in_use) x87::initialize(control_word_found);
    coprocessor_in_use = false;
#endif
    put_back_vectors();
}

// An invalid operation and an overflow are both error 6, so only a division
// by zero alone says anything else.
void raise_arithmetic_fault(uint16_t faults) {
    if ((faults & (FAULT_INVALID_OPERATION | FAULT_DIVISION_BY_ZERO)) == FAULT_DIVISION_BY_ZERO)
        raise_error(ERROR_DIVISION_BY_ZERO);
    raise_error(ERROR_OVERFLOW);
}

// The faults are read against the control word in force when the fault
// arose: the steps change only precision and rounding, never the masks, but
// the word is the unit's own until the report resets it.
void coprocessor_fault_handler(uint16_t status_word) {
    uint16_t control = START_CONTROL_WORD;
#if LAPDOZER_X87
    if (coprocessor_in_use) control = x87::control_word();
#endif
    raise_arithmetic_fault(unmasked_faults(status_word, control));
}
