// The same instructions serve the 8087 of the DOS machine and an x86 host,
// so this arithmetic belongs to the core; it needs no system service. Its
// steps are the same for both compilers; x87_steps.h spells each one as
// inline assembly. It is inline assembly, not long double
// arithmetic, because a compiler is free to move long double operations
// across a change of the control word, and Open Watcom has no long double.
//
// Only the 16-bit store can meet an unmasked fault: the products stay far
// inside the 80-bit range, the decimal value is stored as a double only
// below OVERFLOW_THRESHOLD (tested, or certain from its scale), and a
// finite double always has a whole number below it. So only that step
// reads the status word.
#include "runtime/numbers/x87_arithmetic.h"

#if LAPDOZER_X87

#include "runtime/numbers/floating_point.h"
#include "runtime/numbers/powers_of_ten.h"
#include "runtime/numbers/x87_steps.h"

static_assert(offsetof(Extended, sign_exponent) == 8, "Extended must have the layout of the 80-bit format");

namespace x87 {

namespace {

const uint16_t PRECISION_CONTROL = 0x0300;
const uint16_t PRECISION_64 = 0x0300;
const uint16_t ROUNDING_CONTROL = 0x0C00;

uint16_t with_rounding(uint16_t control, uint16_t rounding) {
    return static_cast<uint16_t>((control & ~(PRECISION_CONTROL | ROUNDING_CONTROL)) | PRECISION_64 | rounding);
}

// 64-bit precision and the given rounding for one step: the step's control
// word is loaded only when it differs from the one in force, which
// end_step then puts back. Functions rather than a guard object, which
// Open Watcom would give type information; out of line, so that no step
// holds a copy of either.
uint16_t begin_step(uint16_t rounding) {
    uint16_t previous = control_word();
    uint16_t work = with_rounding(previous, rounding);
    if (work != previous) x87_load_control(&work);
    return previous;
}

void end_step(uint16_t previous, uint16_t rounding) {
    if (with_rounding(previous, rounding) != previous) x87_load_control(&previous);
}

}  // namespace

uint16_t control_word() {
    uint16_t control;
    x87_store_control(&control);
    return control;
}

void initialize(uint16_t control) { x87_initialize(&control); }

// Every conversion takes the three products; a factor of exactly 1 changes
// nothing. The result is the extended value, or with to_double the double
// that it rounds to: the product is stored as its 80 bits and loaded again
// for that, which keeps it exactly, so the double is the one the register
// would give.
void scale(uint64_t digits, int16_t exponent, void* result, bool to_double) {
    uint16_t previous = begin_step(ROUND_TO_NEAREST);
    const Extended* factors[DECIMAL_FACTOR_PLACES];
    decimal_factors(exponent, factors);
    Extended product;
    x87_scale(&digits, factors[0], factors[1], factors[2], to_double ? &product : result);
    if (to_double) x87_extended_to_double(&product, static_cast<uint64_t*>(result));
    end_step(previous, ROUND_TO_NEAREST);
}

Extended scale_decimal(uint64_t digits, int16_t exponent) {
    Extended value;
    scale(digits, exponent, &value, false);
    return value;
}

uint64_t scale_to_double(uint64_t digits, int16_t exponent) {
    uint64_t result;
    scale(digits, exponent, &result, true);
    return result;
}

uint64_t extended_to_double(const Extended& value, uint16_t rounding) {
    uint16_t previous = begin_step(rounding);
    uint64_t result;
    x87_extended_to_double(&value, &result);
    end_step(previous, rounding);
    return result;
}

uint64_t round_down(uint64_t bits) {
    uint16_t previous = begin_step(ROUND_DOWN);
    uint64_t result;
    x87_round_to_integer(&bits, &result);
    end_step(previous, ROUND_DOWN);
    return result;
}

int16_t to_integer16(uint64_t bits) {
    uint16_t control = control_word();
    int16_t result;
    uint16_t status;
    x87_store_integer16(&bits, &result, &status);
    uint16_t faults = unmasked_faults(status, control);
    if (faults != 0) raise_arithmetic_fault(faults);
    return result;
}

}  // namespace x87

#endif
