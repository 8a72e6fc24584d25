#include "runtime/numbers/argument_number.h"

#include <bit>

#include "runtime/frame/run_time_error.h"
#include "runtime/numbers/arithmetic_mode.h"
#include "runtime/numbers/decimal_conversion.h"
#include "runtime/numbers/floating_point.h"
#include "runtime/numbers/number_scanner.h"
#include "runtime/numbers/x87_arithmetic.h"

namespace {

constexpr uint64_t SIGN_BIT = 0x8000000000000000;
constexpr uint64_t FRACTION_BITS = 0x000FFFFFFFFFFFFF;
constexpr uint32_t ONE_EXPONENT = 1023;  // the biased exponent of 1.0

uint32_t biased_exponent(Double value) { return static_cast<uint32_t>(value.bits >> 52) & 0x7FF; }

// Every 32-bit integer is a double exactly, made here in 32-bit halves.
Double integer_to_double(int32_t integer) {
    if (integer == 0) return {0};
    uint32_t magnitude = integer < 0 ? 0u - static_cast<uint32_t>(integer) : static_cast<uint32_t>(integer);
    auto lacking = static_cast<uint8_t>(std::countl_zero(magnitude));
    // The top bit is the implicit one; the 31 below it lead the fraction.
    magnitude <<= lacking;
    uint32_t top = (integer < 0 ? 0x80000000 : 0) | (ONE_EXPONENT + 31 - lacking) << 20 | (magnitude & 0x7FFFFFFF) >> 11;
    return {static_cast<uint64_t>(top) << 32 | magnitude << 21};
}

// Where there is no x87 unit, the coprocessor mode takes the integer
// engine with the coprocessor's rounding; both give the same bits.
bool coprocessor_mode() { return arithmetic_mode() == ArithmeticMode::coprocessor; }

uint64_t decimal_magnitude(uint64_t digits, int16_t exponent) {
    if constexpr (x87::BUILT) {
        if (coprocessor_mode()) {
            uint64_t bits = 0;
            if (!x87::scaled_to_double(digits, exponent, bits)) raise_error(ERROR_OVERFLOW);
            return bits;
        }
    }
    Extended value = scale_decimal(digits, exponent);
    if (reaches_overflow_threshold(value)) raise_error(ERROR_OVERFLOW);
    return extended_to_double(value, coprocessor_mode() ? SubnormalResults::rounded : SubnormalResults::truncated);
}

Double decimal_to_double(const ScannedNumber& number) {
    // No nonzero digit: +0, whatever the sign and the exponent.
    if (number.digits == 0) return {0};
    return {decimal_magnitude(number.digits, number.exponent) | (number.negative ? SIGN_BIT : 0)};
}

}  // namespace

Double scan_number(StringValue text) {
    ScannedNumber number = scan_text(text);
    check_type_mark(number);
    return number.radix ? integer_to_double(number.radix_value) : decimal_to_double(number);
}

Double round_down(Double value) {
    if constexpr (x87::BUILT) {
        if (coprocessor_mode()) return {x87::round_down(value.bits)};
    }
    uint32_t exponent = biased_exponent(value);
    if (exponent >= ONE_EXPONENT + 52) return value;  // whole, or no number at all
    bool negative = (value.bits & SIGN_BIT) != 0;
    if (exponent < ONE_EXPONENT) {
        if ((value.bits & ~SIGN_BIT) == 0) return value;  // -0 stays
        return {negative ? 0xBFF0000000000000 : 0};       // -1 or +0
    }
    uint64_t fraction = FRACTION_BITS >> (exponent - ONE_EXPONENT);
    if ((value.bits & fraction) == 0) return value;
    // Toward minus infinity: a negative magnitude goes up to the next whole
    // number, and a carry out of the fraction steps the exponent.
    return {negative ? (value.bits | fraction) + 1 : value.bits & ~fraction};
}

// In software arithmetic too a value out of range is an invalid operation
// for the fault handler. A whole number in range has its lowest 37 bits
// clear, so the top half of the double tells all.
int16_t to_integer16(Double value) {
    if constexpr (x87::BUILT) {
        if (coprocessor_mode()) return x87::to_integer16(value.bits);
    }
    if ((value.bits & ~SIGN_BIT) == 0) return 0;
    auto top = static_cast<uint32_t>(value.bits >> 32);
    uint32_t exponent = top >> 20 & 0x7FF;
    if (static_cast<uint32_t>(value.bits) != 0 || exponent < ONE_EXPONENT || exponent > ONE_EXPONENT + 15)
        raise_arithmetic_fault(FAULT_INVALID_OPERATION);
    uint32_t shift = 20 - (exponent - ONE_EXPONENT);
    uint32_t significand = (top & 0xFFFFF) | 0x100000;
    if ((significand & ((uint32_t{1} << shift) - 1)) != 0) raise_arithmetic_fault(FAULT_INVALID_OPERATION);
    uint32_t magnitude = significand >> shift;
    bool negative = (top & 0x80000000) != 0;
    if (magnitude > (negative ? 0x8000u : 0x7FFFu)) raise_arithmetic_fault(FAULT_INVALID_OPERATION);
    return static_cast<int16_t>(negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude));
}

int16_t argument_number(StringValue text) { return to_integer16(round_down(scan_number(text))); }
