#include "runtime/numbers/argument_number.h"

#include "runtime/numbers/arithmetic_mode.h"
#include "runtime/numbers/decimal_conversion.h"
#include "runtime/numbers/floating_point.h"
#include "runtime/numbers/number_scanner.h"
#include "runtime/numbers/word_operations.h"
#include "runtime/numbers/x87_arithmetic.h"
#include "runtime/run_time_error.h"

namespace {

const uint64_t SIGN_BIT = 0x8000000000000000ull;
const uint64_t FRACTION_BITS = 0x000FFFFFFFFFFFFFull;
const uint32_t ONE_EXPONENT = 1023;  // the biased exponent of 1.0

Double double_from_bits(uint64_t bits) {
    Double value;
    value.bits = bits;
    return value;
}

uint32_t biased_exponent(uint64_t bits) { return high_half(bits) >> 20 & 0x7FF; }

// The bits of a double's pattern that lie below its units place: none for
// a whole number or no number at all, the whole magnitude below 1.
uint64_t fraction_mask(uint64_t bits) {
    uint32_t exponent = biased_exponent(bits);
    if (exponent >= ONE_EXPONENT + 52) return 0;
    if (exponent < ONE_EXPONENT) return ~SIGN_BIT;
    return FRACTION_BITS >> (exponent - ONE_EXPONENT);
}

// A whole number from -32768 to 32767 as the integer it is. Such a number
// has its lowest 32 bits clear, so the top half of the double tells all:
// the significand's top 21 bits, shifted down to the units place with no
// bit lost.
bool whole_integer16(uint64_t bits, int16_t& value) {
    if (low_half(bits) != 0) return false;
    uint32_t top = high_half(bits);
    uint16_t exponent = static_cast<uint16_t>(top >> 20 & 0x7FF);
    uint32_t magnitude = 0;
    if (exponent >= ONE_EXPONENT) {
        if (exponent > ONE_EXPONENT + 15) return false;
        uint32_t significand = (top & 0xFFFFF) | 0x100000;
        uint8_t shift = static_cast<uint8_t>(ONE_EXPONENT + 20 - exponent);
        magnitude = significand >> shift;
        if (magnitude << shift != significand) return false;
    } else if ((top & 0x7FFFFFFF) != 0) {
        return false;
    }
    bool negative = (top & 0x80000000) != 0;
    if (magnitude > (negative ? 0x8000u : 0x7FFFu)) return false;
    uint16_t low = static_cast<uint16_t>(magnitude);
    value = static_cast<int16_t>(negative ? 0u - low : low);
    return true;
}

// The steps of one arithmetic, taken through this table so that a
// conversion asks for the mode once and then goes one way. A step that
// cannot change its value is not taken in either: rounding down a whole
// number, or storing a whole number in range as an integer.
struct ArithmeticEngine {
    // digits × 10^exponent, rounded to 64 bits.
    Extended (*scale_decimal)(uint64_t digits, int16_t exponent);
    // A value below OVERFLOW_THRESHOLD as the bits of a double.
    uint64_t (*to_double)(const Extended& value);
    // Where the arithmetic has it (else nullptr): both at once, for an
    // exponent below FIRST_EXPONENT_TO_CHECK.
    uint64_t (*scale_to_double)(uint64_t digits, int16_t exponent);
    // round_down of a value that is not a whole number.
    uint64_t (*round_fraction)(uint64_t bits);
    // to_integer16 of a value that is not a whole number in range.
    int16_t (*store_integer16)(uint64_t bits);
};

// digits < 10^18, so below this exponent the value stays under 10^308 and
// cannot reach OVERFLOW_THRESHOLD.
const int16_t FIRST_EXPONENT_TO_CHECK = 291;

// The magnitude of digits × 10^exponent (digits not 0) as a double; error 6
// when it reaches OVERFLOW_THRESHOLD.
uint64_t decimal_magnitude(const ArithmeticEngine& engine, uint64_t digits, int16_t exponent) {
    if (exponent < FIRST_EXPONENT_TO_CHECK && engine.scale_to_double != nullptr)
        return engine.scale_to_double(digits, exponent);
    Extended value = engine.scale_decimal(digits, exponent);
    if (exponent >= FIRST_EXPONENT_TO_CHECK && reaches_overflow_threshold(value)) raise_error(ERROR_OVERFLOW);
    return engine.to_double(value);
}

uint64_t truncated_to_double(const Extended& value) { return extended_to_double(value, SubnormalResults::truncated); }

// Toward minus infinity: a negative magnitude goes up to the next whole
// number, and a carry out of the fraction steps the exponent.
uint64_t integer_round_fraction(uint64_t bits) {
    uint64_t fraction = fraction_mask(bits);
    if ((bits & SIGN_BIT) == 0) return bits & ~fraction;  // below 1: +0
    if (fraction == ~SIGN_BIT) return 0xBFF0000000000000ull;  // -1
    return (bits | fraction) + 1;
}

// In software arithmetic too a value out of range is an invalid operation
// for the fault handler.
int16_t integer_store_integer16(uint64_t) { raise_arithmetic_fault(FAULT_INVALID_OPERATION); }

const ArithmeticEngine SOFTWARE_ENGINE = {scale_decimal, truncated_to_double, nullptr, integer_round_fraction,
                                          integer_store_integer16};

#if LAPDOZER_X87
uint64_t x87_to_double(const Extended& value) { return x87::extended_to_double(value, x87::ROUND_TO_NEAREST); }

const ArithmeticEngine COPROCESSOR_ENGINE = {x87::scale_decimal, x87_to_double, x87::scale_to_double, x87::round_down,
                                             x87::to_integer16};
#else
// Without an x87 unit the coprocessor mode takes the integer engine with
// the coprocessor's rounding; both give the same bits.
uint64_t rounded_to_double(const Extended& value) { return extended_to_double(value, SubnormalResults::rounded); }

const ArithmeticEngine COPROCESSOR_ENGINE = {scale_decimal, rounded_to_double, nullptr, integer_round_fraction,
                                             integer_store_integer16};
#endif

const ArithmeticEngine& chosen_engine() {
    return arithmetic_mode() == ArithmeticMode::coprocessor ? COPROCESSOR_ENGINE : SOFTWARE_ENGINE;
}

uint64_t round_down_with(const ArithmeticEngine& engine, uint64_t bits) {
    return (bits & fraction_mask(bits)) == 0 ? bits : engine.round_fraction(bits);
}

int16_t to_integer16_with(const ArithmeticEngine& engine, uint64_t bits) {
    int16_t value;
    return whole_integer16(bits, value) ? value : engine.store_integer16(bits);
}

// The double of a scanned number whose type mark has passed its test. A
// radix number's 32 bits fit a double exactly.
uint64_t value_with(const ArithmeticEngine& engine, const ScannedNumber& number) {
    bool negative = number.negative;
    uint64_t magnitude = 0;
    if (number.radix) {
        int32_t integer = number.radix_value;
        negative = integer < 0;
        uint32_t radix_magnitude = negative ? 0u - static_cast<uint32_t>(integer) : static_cast<uint32_t>(integer);
        if (radix_magnitude != 0)
            magnitude = extended_to_double(normalized(radix_magnitude), SubnormalResults::rounded);
    } else if (number.taken != 0) {
        magnitude = decimal_magnitude(engine, padded_digits(number), number.exponent);
    } else {
        negative = false;  // no nonzero digit: +0, whatever the sign and the exponent
    }
    return magnitude | (negative ? SIGN_BIT : 0);
}

// Most arguments are short whole numbers: "1", "30", "&H18". Such a text
// gives its double exactly, round_down keeps it and to_integer16 returns it,
// in both arithmetic modes; so its integer is read off the scan, as the
// type-mark test of "%" takes it, and only the other texts go through the
// arithmetic. The test is on what the text says, not on the mode.
bool read_off_scan(const ScannedNumber& number, int16_t& value) {
    if (!integer_within(number, 0x7FFF)) return false;
    uint16_t magnitude = static_cast<uint16_t>(number.integer_magnitude);
    value = static_cast<int16_t>(number.integer_negative ? 0u - magnitude : magnitude);
    return true;
}

}  // namespace

Double scan_number(StringValue text) {
    ScannedNumber number;
    scan_text(text, number);
    check_type_mark(number);
    return double_from_bits(value_with(chosen_engine(), number));
}

Double round_down(Double value) { return double_from_bits(round_down_with(chosen_engine(), value.bits)); }

int16_t to_integer16(Double value) { return to_integer16_with(chosen_engine(), value.bits); }

int16_t argument_number(StringValue text) {
    ScannedNumber number;
    scan_text(text, number);
    check_type_mark(number);
    int16_t value;
    if (read_off_scan(number, value)) return value;
    const ArithmeticEngine& engine = chosen_engine();
    return to_integer16_with(engine, round_down_with(engine, value_with(engine, number)));
}
