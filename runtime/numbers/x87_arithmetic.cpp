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
// below OVERFLOW_THRESHOLD (tested, or certain from its scale), and a
// finite double always has a whole number below it. So only that step
// reads the status word.
#include "runtime/numbers/x87_arithmetic.h"

#if LAPDOZER_X87

#include "platform/equipment.h"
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

// A step's x87 sequence, on one operand and one result given by address.
typedef void (*StepSequence)(const void* operand, void* result);

// Runs one step's sequence with 64-bit precision and the given rounding: the
// step's control word is loaded only when it differs from the one in force,
// which is then put back. One function rather than a guard object, which
// Open Watcom would give type information.
void run_step(StepSequence sequence, uint16_t rounding, const void* operand, void* result) {
    uint16_t previous = control_word();
    uint16_t work = with_rounding(previous, rounding);
    if (work != previous) x87_load_control(&work);
    sequence(operand, result);
    if (work != previous) x87_load_control(&previous);
}

// The operand of the scale: the digits and the three factors of the power
// of ten, each exactly 1 where the power needs fewer.
struct Scaling {
    Scaling(const Unsigned64& scaled_digits, int16_t exponent) : digits(scaled_digits) { decimal_factors(exponent, factors); }

    Unsigned64 digits;
    const Extended* factors[DECIMAL_FACTOR_PLACES];
};

void scale_sequence(const void* operand, void* product) {
    const Scaling* scaling = static_cast<const Scaling*>(operand);
    x87_scale(&scaling->digits, scaling->factors[0], scaling->factors[1], scaling->factors[2], product);
}

void to_double_sequence(const void* value, void* result) {
    x87_extended_to_double(value, static_cast<Unsigned64*>(result));
}

// The product is stored as its 80 bits and loaded again, which keeps it
// exactly, so the double is the one the register would give.
void scale_to_double_sequence(const void* operand, void* result) {
    Extended product;
    scale_sequence(operand, &product);
    to_double_sequence(&product, result);
}

void round_sequence(const void* value, void* result) {
    x87_round_to_integer(static_cast<const Unsigned64*>(value), static_cast<Unsigned64*>(result));
}

}  // namespace

uint16_t control_word() {
    uint16_t control;
    x87_store_control(&control);
    return control;
}

void initialize(uint16_t control) { x87_initialize(&control); }

Extended scale_decimal(const Unsigned64& digits, int16_t exponent) {
    Scaling scaling(digits, exponent);
    Extended product;
    run_step(scale_sequence, ROUND_TO_NEAREST, &scaling, &product);
    return product;
}

void scale_to_double(const Unsigned64& digits, int16_t exponent, Unsigned64& bits) {
    Scaling scaling(digits, exponent);
    run_step(scale_to_double_sequence, ROUND_TO_NEAREST, &scaling, &bits);
}

void extended_to_double(const Extended& value, uint16_t rounding, Unsigned64& bits) {
    run_step(to_double_sequence, rounding, &value, &bits);
}

void round_down(Unsigned64& bits) { run_step(round_sequence, ROUND_DOWN, &bits, &bits); }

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
