#include "runtime/numbers/argument_number.h"

#include "runtime/frame/run_time_error.h"
#include "runtime/numbers/arithmetic_mode.h"
#include "runtime/numbers/decimal_conversion.h"
#include "runtime/numbers/floating_point.h"
#include "runtime/numbers/number_scanner.h"
#include "runtime/numbers/x87_arithmetic.h"

namespace {

const uint64_t SIGN_BIT = 0x8000000000000000ull;
const uint64_t FRACTION_BITS = 0x000FFFFFFFFFFFFFull;
const uint32_t ONE_EXPONENT = 1023;  // the biased exponent of 1.0

Double double_from_bits(uint64_t bits) {
    Double value = {bits};
    return value;
}

uint32_t biased_exponent(uint64_t bits) { return static_cast<uint32_t>(bits >> 52) & 0x7FF; }

// Every 32-bit integer is a double exactly, made here in 32-bit halves.
uint64_t integer_to_double(int32_t integer) {
    if (integer == 0) return 0;
    uint32_t magnitude = integer < 0 ? 0u - static_cast<uint32_t>(integer) : static_cast<uint32_t>(integer);
    uint8_t lacking = leading_zeros32(magnitude);
    // The top bit is the implicit one; the 31 below it lead the fraction.
    magnitude <<= lacking;
    uint32_t top = (integer < 0 ? 0x80000000u : 0u) | (ONE_EXPONENT + 31 - lacking) << 20 |
                   (magnitude & 0x7FFFFFFF) >> 11;
    return static_cast<uint64_t>(top) << 32 | magnitude << 21;
}

// The steps of one arithmetic, taken through this table so that a
// conversion asks for the mode once and then goes one way.
struct ArithmeticEngine {
    // The magnitude of digits × 10^exponent (digits not 0) as a double;
    // error 6 when it reaches OVERFLOW_THRESHOLD.
    uint64_t (*decimal_magnitude)(uint64_t digits, int16_t exponent);
    uint64_t (*round_down)(uint64_t bits);
    int16_t (*to_integer16)(uint64_t bits);
};

Extended checked_scale(uint64_t digits, int16_t exponent) {
    Extended value = scale_decimal(digits, exponent);
    if (reaches_overflow_threshold(value)) raise_error(ERROR_OVERFLOW);
    return value;
}

uint64_t truncated_decimal_magnitude(uint64_t digits, int16_t exponent) {
    return extended_to_double(checked_scale(digits, exponent), SubnormalResults::truncated);
}

uint64_t integer_round_down(uint64_t bits) {
    uint32_t exponent = biased_exponent(bits);
    if (exponent >= ONE_EXPONENT + 52) return bits;  // whole, or no number at all
    bool negative = (bits & SIGN_BIT) != 0;
    if (exponent < ONE_EXPONENT) {
        if ((bits & ~SIGN_BIT) == 0) return bits;    // -0 stays
        return negative ? 0xBFF0000000000000ull : 0;  // -1 or +0
    }
    uint64_t fraction = FRACTION_BITS >> (exponent - ONE_EXPONENT);
    if ((bits & fraction) == 0) return bits;
    // Toward minus infinity: a negative magnitude goes up to the next whole
    // number, and a carry out of the fraction steps the exponent.
    return negative ? (bits | fraction) + 1 : bits & ~fraction;
}

// In software arithmetic too a value out of range is an invalid operation
// for the fault handler. A whole number in range has its lowest 37 bits
// clear, so the top half of the double tells all.
int16_t integer_to_integer16(uint64_t bits) {
    if ((bits & ~SIGN_BIT) == 0) return 0;
    uint32_t top = static_cast<uint32_t>(bits >> 32);
    uint32_t exponent = top >> 20 & 0x7FF;
    if (static_cast<uint32_t>(bits) != 0 || exponent < ONE_EXPONENT || exponent > ONE_EXPONENT + 15)
        raise_arithmetic_fault(FAULT_INVALID_OPERATION);
    uint8_t shift = static_cast<uint8_t>(20 - (exponent - ONE_EXPONENT));
    uint32_t significand = (top & 0xFFFFF) | 0x100000;
    if ((significand & ((static_cast<uint32_t>(1) << shift) - 1)) != 0)
        raise_arithmetic_fault(FAULT_INVALID_OPERATION);
    uint32_t magnitude = significand >> shift;
    bool negative = (top & 0x80000000) != 0;
    if (magnitude > (negative ? 0x8000u : 0x7FFFu)) raise_arithmetic_fault(FAULT_INVALID_OPERATION);
    return static_cast<int16_t>(negative ? 0u - magnitude : magnitude);
}

const ArithmeticEngine SOFTWARE_ENGINE = {truncated_decimal_magnitude, integer_round_down, integer_to_integer16};

#if LAPDOZER_X87
uint64_t x87_decimal_magnitude(uint64_t digits, int16_t exponent) {
    Extended value = x87::scale_decimal(digits, exponent);
    if (reaches_overflow_threshold(value)) raise_error(ERROR_OVERFLOW);
    return x87::extended_to_double(value, x87::ROUND_TO_NEAREST);
}

const ArithmeticEngine COPROCESSOR_ENGINE = {x87_decimal_magnitude, x87::round_down, x87::to_integer16};
#else
// Without an x87 unit the coprocessor mode takes the integer engine with
// the coprocessor's rounding; both give the same bits.
uint64_t rounded_decimal_magnitude(uint64_t digits, int16_t exponent) {
    return extended_to_double(checked_scale(digits, exponent), SubnormalResults::rounded);
}

const ArithmeticEngine COPROCESSOR_ENGINE = {rounded_decimal_magnitude, integer_round_down,
                                             integer_to_integer16};
#endif

const ArithmeticEngine& chosen_engine() {
    return arithmetic_mode() == ArithmeticMode::coprocessor ? COPROCESSOR_ENGINE : SOFTWARE_ENGINE;
}

Double scan_with(const ArithmeticEngine& engine, StringValue text) {
    ScannedNumber number = scan_text(text);
    check_type_mark(number);
    if (number.radix) return double_from_bits(integer_to_double(number.radix_value));
    // No nonzero digit: +0, whatever the sign and the exponent.
    if (number.digits == 0) return double_from_bits(0);
    return double_from_bits(engine.decimal_magnitude(number.digits, number.exponent) |
                            (number.negative ? SIGN_BIT : 0));
}

}  // namespace

Double scan_number(StringValue text) { return scan_with(chosen_engine(), text); }

Double round_down(Double value) { return double_from_bits(chosen_engine().round_down(value.bits)); }

int16_t to_integer16(Double value) { return chosen_engine().to_integer16(value.bits); }

int16_t argument_number(StringValue text) {
    const ArithmeticEngine& engine = chosen_engine();
    return engine.to_integer16(engine.round_down(scan_with(engine, text).bits));
}
