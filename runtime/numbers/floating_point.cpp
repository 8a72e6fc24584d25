#include "runtime/numbers/floating_point.h"

#include "platform/dos_services.h"
#include "platform/equipment.h"
#include "runtime/frame/program_entries.h"
#include "runtime/numbers/arithmetic_mode.h"
#include "runtime/numbers/x87_arithmetic.h"
#include "runtime/run_time_error.h"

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

inline void take_over_coprocessor_vectors() {
    platform::set_interrupt_vector(Vector::nmi, platform::handler_vector(platform::RunTimeHandler::coprocessor_fault));
}

// The program's arithmetic never goes through these interrupts; an entry
// that returns at once stands on each, in case anything does.
inline void take_over_arithmetic_vectors() {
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

// Named, as Open Watcom takes no nullptr as the operand of a return; at file
// scope it makes LAPDOZER.COM 3 bytes smaller than a return of
// static_cast<const uint8_t LAPDOZER_FAR*>(nullptr), and 32 smaller than the
// same name inside the function.
const uint8_t LAPDOZER_FAR* const NO_VALUE = nullptr;

// The value of the first entry whose first five bytes are "NO87=", or
// NO_VALUE when there is none.
inline const uint8_t LAPDOZER_FAR* no87_value(const uint8_t LAPDOZER_FAR* environment) {
    static const uint8_t NAME[] = {'N', 'O', '8', '7', '='};
    if (environment == nullptr) return NO_VALUE;
    for (const uint8_t LAPDOZER_FAR* entry = environment; *entry != 0; ++entry) {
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
// empty value or one of blanks only writes nothing. Standard output takes
// bytes of the program's own memory, so the value goes through a piece of
// it at a time; a value that fits goes in one write with its line end.
const uint16_t VALUE_PIECE = 64;

inline void write_no87_value(const uint8_t LAPDOZER_FAR* value) {
    while (*value == ' ') ++value;
    if (*value == 0) return;
    uint8_t piece[VALUE_PIECE];
    uint16_t count = 0;
    while (*value != 0) {
        if (count == VALUE_PIECE) {
            platform::write_standard_output(piece, count);
            count = 0;
        }
        piece[count++] = *value++;
    }
    if (count > VALUE_PIECE - 2) {
        platform::write_standard_output(piece, count);
        count = 0;
    }
    piece[count++] = 0x0D;
    piece[count++] = 0x0A;
    platform::write_standard_output(piece, count);
}

}  // namespace

// The integer engine, which stands in for the software arithmetic, keeps no
// control word or flags: it always works as START_CONTROL_WORD says. The one
// x87 step that can meet an unmasked fault raises it when its sequence ends,
// from the status word it read or the one that the NMI's entry kept.
void setup_floating_point(const uint8_t LAPDOZER_FAR* environment) {
    shutdown_floating_point();
    const uint8_t LAPDOZER_FAR* value = no87_value(environment);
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
