// The same instructions serve the 8087 of the DOS machine and an x86 host,
// so this arithmetic belongs to the core; of the system it needs only the
// faults that the coprocessor's interrupt brought. Its
// steps are the same for both compilers; x87_steps.h spells each one as
// inline assembly. It is inline assembly, not long double arithmetic,
// because a compiler is free to move long double operations across a
// change of the control word, and Open Watcom has no long double.
//
// Only the 16-bit store can meet an unmasked fault: the products stay far
// inside the 80-bit range, the decimal value is stored as a double only
// below OVERFLOW_THRESHOLD, which is tested first, and a finite double
// always has a whole number below it. So only that step reads the status
// word.
#include "runtime/numbers/x87_arithmetic.h"

#if LAPDOZER_X87

#include "platform/equipment.h"
#include "runtime/numbers/floating_point.h"
#include "runtime/numbers/powers_of_ten.h"
#include "runtime/numbers/x87_steps.h"

static_assert(offsetof(Extended, sign_exponent) == 8 && sizeof(Extended) == 10,
              "Extended must have the layout of the 80-bit format");

namespace x87 {

namespace {

const uint16_t PRECISION_CONTROL = 0x0300;
const uint16_t PRECISION_64 = 0x0300;
const uint16_t ROUNDING_CONTROL = 0x0C00;

inline uint16_t with_rounding(uint16_t control, uint16_t rounding) {
    return static_cast<uint16_t>((control & ~(PRECISION_CONTROL | ROUNDING_CONTROL)) | PRECISION_64 | rounding);
}

// A step sets 64-bit precision and the rounding it needs, and ends by
// putting back the word it found.
uint16_t begin_step(uint16_t rounding) {
    uint16_t previous = control_word();
    uint16_t work = with_rounding(previous, rounding);
    x87_load_control(&work);
    return previous;
}

void end_step(uint16_t previous) { x87_load_control(&previous); }

}  // namespace

uint16_t control_word() {
    uint16_t control;
    x87_store_control(&control);
    return control;
}

void initialize(uint16_t control) { x87_initialize(&control); }

void scale_decimal(const Unsigned64& digits, int16_t exponent, Extended& product) {
    const Extended* factors[DECIMAL_FACTOR_PLACES];
    decimal_factors(exponent, factors);
    uint16_t previous = begin_step(ROUND_TO_NEAREST);
    x87_scale(&digits, factors[0], factors[1], factors[2], &product);
    end_step(previous);
}

void extended_to_double(const Extended& value, uint16_t rounding, Unsigned64& bits) {
    uint16_t previous = begin_step(rounding);
    x87_extended_to_double(&value, &bits);
    end_step(previous);
}

void round_down(Unsigned64& bits) {
    uint16_t previous = begin_step(ROUND_DOWN);
    x87_round_to_integer(&bits, &bits);
    end_step(previous);
}

int16_t to_integer16(const Unsigned64& bits) {
    uint16_t control = control_word();
    int16_t result;
    uint16_t status;
    x87_store_integer16(&bits, &result, &status);
    // Where the fault came through the NMI, the interrupt's entry kept the
    // status word and cleared the flags before the sequence read them.
    status = static_cast<uint16_t>(status | platform::take_coprocessor_faults());
    uint16_t faults = unmasked_faults(status, control);
    if (faults != 0) raise_arithmetic_fault(faults);
    return result;
}

}  // namespace x87

#endif
