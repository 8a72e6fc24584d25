// The same instructions serve the 8087 of the DOS machine and an x86 host,
// so this arithmetic belongs to the core; it needs no system service. It is
// inline assembly, not long double arithmetic, because a compiler is free to
// move long double operations across a change of the control word.
//
// Each step is one assembly statement that leaves the register stack as it
// found it; a control word already in force is not loaded again. Only the
// 16-bit store can meet an unmasked fault: the products stay far inside the
// 80-bit range, the decimal value is stored only below OVERFLOW_THRESHOLD,
// and a finite double always has a whole number below it. So only that step
// reads the status word, for reading it waits for the unit and costs more
// than the step itself. It uses the non-waiting FNSTSW, and when the word
// tells of an unmasked fault, FNCLEX clears it before a waiting instruction
// could trap on it.
//
// The 8087 runs beside the processor without waiting for it; the DOS build
// must wait (FWAIT) before the processor reads a result from memory.
#include "runtime/numbers/x87_arithmetic.h"

#if LAPDOZER_X87

#include <cstddef>

#include "runtime/numbers/floating_point.h"
#include "runtime/numbers/decimal_conversion.h"
#include "runtime/numbers/powers_of_ten.h"

static_assert(offsetof(Extended, sign_exponent) == 8, "Extended must have the layout of the 80-bit format");

namespace x87 {

namespace {

constexpr uint16_t PRECISION_CONTROL = 0x0300;
constexpr uint16_t PRECISION_64 = 0x0300;
constexpr uint16_t ROUNDING_CONTROL = 0x0C00;

uint16_t with_rounding(uint16_t control, uint16_t rounding) {
    return static_cast<uint16_t>((control & ~(PRECISION_CONTROL | ROUNDING_CONTROL)) | PRECISION_64 | rounding);
}

void load_control_word(uint16_t control) { asm volatile("fldcw %0" : : "m"(control)); }

// 64-bit precision and the given rounding for the one step in its scope; the
// previous control word comes back after it. A word already in force is not
// loaded again.
class StepControl {
public:
    explicit StepControl(uint16_t rounding)
        : previous_(control_word()), work_(with_rounding(previous_, rounding)) {
        if (work_ != previous_) load_control_word(work_);
    }
    ~StepControl() {
        if (work_ != previous_) load_control_word(previous_);
    }
    StepControl(const StepControl&) = delete;
    StepControl& operator=(const StepControl&) = delete;

private:
    uint16_t previous_;
    uint16_t work_;
};

void raise_unmasked(uint16_t status, uint16_t control) {
    uint16_t faults = unmasked_faults(status, control);
    if (faults != 0) raise_arithmetic_fault(faults);
}

}  // namespace

uint16_t control_word() {
    uint16_t control;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}

void initialize(uint16_t control) { asm volatile("fninit\n\tfldcw %0" : : "m"(control)); }

// The powers of ten that make up 10^exponent, one for each nonzero base-8
// digit of its magnitude, from the lowest digit up; unused places hold the
// first so that every operand names memory.
struct Powers {
    const Extended* power[3];
    uint8_t count;
};

Powers powers_for(int16_t exponent) {
    bool negative = exponent < 0;
    auto magnitude = static_cast<uint16_t>(negative ? -exponent : exponent);
    const Extended* first = &power_of_ten(false, 0, 1);
    Powers found{{first, first, first}, 0};
    for (uint8_t position = 0; magnitude != 0; ++position, magnitude >>= 3) {
        auto digit = static_cast<uint8_t>(magnitude & 7);
        if (digit != 0) found.power[found.count++] = &power_of_ten(negative, position, digit);
    }
    return found;
}

// The products stay in the register from the first to the last, which holds
// them as exactly as memory would and spares each a store and a load.
#define LAPDOZER_X87_SCALE                 \
    "fildll %[integer]\n\t"               \
    "cmpb $0, %[count]\n\t"               \
    "je 3f\n\t"                           \
    "fldt %[first]\n\t"                   \
    "fmulp\n\t"                           \
    "cmpb $1, %[count]\n\t"               \
    "je 3f\n\t"                           \
    "fldt %[second]\n\t"                  \
    "fmulp\n\t"                           \
    "cmpb $2, %[count]\n\t"               \
    "je 3f\n\t"                           \
    "fldt %[third]\n\t"                   \
    "fmulp\n"                             \
    "3:\n\t"

Extended scale_decimal(uint64_t digits, int16_t exponent) {
    StepControl step(ROUND_TO_NEAREST);
    Powers powers = powers_for(exponent);
    auto integer = static_cast<int64_t>(digits);
    Extended value;
    asm volatile(LAPDOZER_X87_SCALE "fstpt %[value]"
                 : [value] "=m"(value)
                 : [integer] "m"(integer), [count] "m"(powers.count), [first] "m"(*powers.power[0]),
                   [second] "m"(*powers.power[1]), [third] "m"(*powers.power[2])
                 : "st", "st(1)", "cc");
    return value;
}

bool scaled_to_double(uint64_t digits, int16_t exponent, uint64_t& result) {
    StepControl step(ROUND_TO_NEAREST);
    Powers powers = powers_for(exponent);
    auto integer = static_cast<int64_t>(digits);
    // C0 or C3 after comparing the threshold with the value: the value is
    // at or above it and is not stored, which would overflow.
    uint16_t status;
    asm volatile(LAPDOZER_X87_SCALE
                 "fldt %[threshold]\n\t"
                 "fcomp %%st(1)\n\t"
                 "fnstsw %[status]\n\t"
                 "testw $0x4100, %[status]\n\t"
                 "jnz 4f\n\t"
                 "fstl %[result]\n"
                 "4:\n\t"
                 "fstp %%st(0)"
                 : [result] "=m"(result), [status] "=m"(status)
                 : [integer] "m"(integer), [count] "m"(powers.count), [first] "m"(*powers.power[0]),
                   [second] "m"(*powers.power[1]), [third] "m"(*powers.power[2]),
                   [threshold] "m"(OVERFLOW_THRESHOLD)
                 : "st", "st(1)", "cc");
    return (status & 0x4100) == 0;
}

#undef LAPDOZER_X87_SCALE

uint64_t extended_to_double(Extended value, uint16_t rounding) {
    StepControl step(rounding);
    uint64_t result;
    asm volatile("fldt %[value]\n\tfstpl %[result]" : [result] "=m"(result) : [value] "m"(value) : "st");
    return result;
}

uint64_t round_down(uint64_t bits) {
    // A whole number is its own result; FRNDINT would give it back unchanged
    // and flag nothing, so the unit is spared two control-word loads.
    constexpr uint64_t FRACTION = 0x000FFFFFFFFFFFFF;
    auto exponent = static_cast<int32_t>((bits >> 52) & 0x7FF) - 1023;
    if (exponent >= 52 || (exponent >= 0 && (bits & (FRACTION >> exponent)) == 0) || (bits << 1) == 0)
        return bits;
    uint16_t control = control_word();
    auto work = static_cast<uint16_t>((control & ~ROUNDING_CONTROL) | ROUND_DOWN);
    uint64_t result;
    asm volatile("fldcw %[work]\n\tfldl %[value]\n\tfrndint\n\tfstpl %[result]\n\tfldcw %[control]"
                 : [result] "=m"(result)
                 : [work] "m"(work), [value] "m"(bits), [control] "m"(control)
                 : "st");
    return result;
}

// FIST rather than FISTP: with the invalid operation unmasked a failing
// store leaves the stack alone, so the pop comes after the flags are clear.
// Bit 7 of the status word sums up the unmasked faults.
int16_t to_integer16(uint64_t bits) {
    uint16_t control = control_word();
    int16_t result;
    uint16_t status;
    asm volatile(
        "fldl %[value]\n\t"
        "fists %[result]\n\t"
        "fnstsw %[status]\n\t"
        "testb $0x80, %[status]\n\t"
        "jz 1f\n\t"
        "fnclex\n"
        "1:\n\t"
        "fstp %%st(0)"
        : [result] "=m"(result), [status] "=m"(status)
        : [value] "m"(bits)
        : "st", "cc");
    raise_unmasked(status, control);
    return result;
}

void check_faults() {
    uint16_t status;
    asm volatile("fnstsw %0\n\tfnclex" : "=m"(status));
    raise_unmasked(status, control_word());
}

}  // namespace x87

#endif
