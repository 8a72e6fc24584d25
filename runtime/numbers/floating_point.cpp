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
// entries of the arithmetic instructions, 34h to 3Dh, with 3Eh kept beside
// them.
using platform::BREAK_VECTOR;
using platform::NMI_VECTOR;
const uint8_t FIRST_ARITHMETIC_VECTOR = 0x34;
const uint8_t ARITHMETIC_ENTRIES = 10;  // 34h to 3Dh
const uint8_t ARITHMETIC_VECTORS_KEPT = 11;  // 34h to 3Eh
// The vector numbers that follow each range.
const uint8_t ARITHMETIC_ENTRIES_END = FIRST_ARITHMETIC_VECTOR + ARITHMETIC_ENTRIES;
const uint8_t ARITHMETIC_VECTORS_KEPT_END = FIRST_ARITHMETIC_VECTOR + ARITHMETIC_VECTORS_KEPT;

struct VectorsTaken {
    bool arithmetic;
    bool coprocessor;
    platform::InterruptVector nmi;
    platform::InterruptVector ctrl_c;
    platform::InterruptVector arithmetic_vectors[ARITHMETIC_VECTORS_KEPT];
};
VectorsTaken vectors_taken;

// The vectors that the record still holds are not put back after this.
void forget_vectors_taken() {
    vectors_taken.arithmetic = false;
    vectors_taken.coprocessor = false;
}

void take_over_coprocessor_vectors() {
    vectors_taken.nmi = platform::get_interrupt_vector(NMI_VECTOR);
    vectors_taken.ctrl_c = platform::get_interrupt_vector(BREAK_VECTOR);
    vectors_taken.coprocessor = true;
    platform::set_interrupt_vector(NMI_VECTOR, platform::handler_vector(platform::RunTimeHandler::coprocessor_fault));
    platform::set_interrupt_vector(BREAK_VECTOR,
                                   platform::handler_vector(platform::RunTimeHandler::coprocessor_break));
}

// The program's arithmetic never goes through these interrupts; an entry
// that returns at once stands on each, in case anything does.
void take_over_arithmetic_vectors() {
    platform::InterruptVector* kept = vectors_taken.arithmetic_vectors;
    for (uint8_t number = FIRST_ARITHMETIC_VECTOR; number != ARITHMETIC_VECTORS_KEPT_END; ++number)
        *kept++ = platform::get_interrupt_vector(number);
    vectors_taken.arithmetic = true;
    platform::InterruptVector entry = platform::handler_vector(platform::RunTimeHandler::arithmetic_entry);
    for (uint8_t number = FIRST_ARITHMETIC_VECTOR; number != ARITHMETIC_ENTRIES_END; ++number)
        platform::set_interrupt_vector(number, entry);
}

// Ctrl-C is not put back: the system does that when the program ends.
void put_back_vectors() {
    if (vectors_taken.arithmetic) {
        const platform::InterruptVector* kept = vectors_taken.arithmetic_vectors;
        for (uint8_t number = FIRST_ARITHMETIC_VECTOR; number != ARITHMETIC_VECTORS_KEPT_END; ++number)
            platform::set_interrupt_vector(number, *kept++);
    }
    if (vectors_taken.coprocessor) platform::set_interrupt_vector(NMI_VECTOR, vectors_taken.nmi);
    forget_vectors_taken();
}

// Named, as Open Watcom takes no nullptr as the operand of a return; here
// rather than in the function, where it costs 32 bytes of LAPDOZER.COM.
const uint8_t LAPDOZER_FAR* const NO_VALUE = nullptr;

// The value of the first entry whose first five bytes are "NO87=", or
// NO_VALUE when there is none.
const uint8_t LAPDOZER_FAR* no87_value(const uint8_t LAPDOZER_FAR* environment) {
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

void write_no87_value(const uint8_t LAPDOZER_FAR* value) {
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
    // A process that runs the program more than once (the tests) starts each
    // set-up from the state as found; vectors kept by an earlier run that did
    // not end are not this run's to put back.
    forget_vectors_taken();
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
