#include "runtime/numbers/argument_number.h"

#include "runtime/clear_object.h"
#include "runtime/numbers/arithmetic_engine.h"
#include "runtime/numbers/arithmetic_mode.h"
#include "runtime/numbers/decimal_conversion.h"
#include "runtime/numbers/floating_point.h"
#include "runtime/numbers/number_scanner.h"
#include "runtime/numbers/x87_arithmetic.h"
#include "runtime/run_time_error.h"

namespace {

const Unsigned64 MAGNITUDE_BITS = {{0xFFFF, 0xFFFF, 0xFFFF, 0x7FFF}};
const Unsigned64 FRACTION_BITS = {{0xFFFF, 0xFFFF, 0xFFFF, 0x000F}};
const Unsigned64 MINUS_ONE = {{0, 0, 0, 0xBFF0}};
const uint16_t ONE_EXPONENT = 1023;  // the biased exponent of 1.0

// The top word holds the sign, the exponent and the fraction's top 4 bits.
uint16_t biased_exponent(const Unsigned64& bits) { return bits.words[3] >> 4 & 0x7FF; }

// The bits of a double's pattern that lie below its units place: none for
// a whole number or no number at all, the whole magnitude below 1.
void fraction_mask(const Unsigned64& bits, Unsigned64& mask) {
    uint16_t exponent = biased_exponent(bits);
    if (exponent >= ONE_EXPONENT + 52) {
        clear_object(mask);
    } else if (exponent < ONE_EXPONENT) {
        mask = MAGNITUDE_BITS;
    } else {
        mask = FRACTION_BITS;
        shift_right(mask, static_cast<uint8_t>(exponent - ONE_EXPONENT));
    }
}

// A whole number from -32768 to 32767 as the integer it is. Such a number
// has its significand's bits below the top 16 clear, so the top two words
// of the double tell all: the significand's top 16 bits, shifted down to the
// units place with no bit lost.
inline bool whole_integer16(const Unsigned64& bits, int16_t& value) {
    if (low_half(bits) != 0) return false;
    uint16_t top = bits.words[3];
    uint16_t next = bits.words[2];
    uint16_t exponent = biased_exponent(bits);
    uint16_t magnitude = 0;
    if (exponent >= ONE_EXPONENT) {
        if (exponent > ONE_EXPONENT + 15 || (next & 0x1F) != 0) return false;
        // The leading 1, the top word's 4 fraction bits and the next word's 11.
        uint16_t significand = static_cast<uint16_t>(0x8000 | (top & 0xF) << 11 | next >> 5);
        uint8_t shift = static_cast<uint8_t>(ONE_EXPONENT + 15 - exponent);
        magnitude = static_cast<uint16_t>(significand >> shift);
        if (static_cast<uint16_t>(magnitude << shift) != significand) return false;
    } else if ((top & 0x7FFF) != 0 || next != 0) {
        return false;
    }
    bool negative = (top & 0x8000) != 0;
    if (magnitude > (negative ? 0x8000u : 0x7FFFu)) return false;
    value = static_cast<int16_t>(negative ? 0u - magnitude : magnitude);
    return true;
}

// The magnitude of digits × 10^exponent (digits not 0) as a double; error 6
// when it reaches OVERFLOW_THRESHOLD.
inline void decimal_magnitude(const ArithmeticEngine& engine, const Unsigned64& digits, int16_t exponent, Unsigned64& bits) {
    Extended value;
    engine.scale_decimal(digits, exponent, value);
    if (reaches_overflow_threshold(value)) raise_error(ERROR_OVERFLOW);
    engine.to_double(value, bits);
}

void truncated_to_double(const Extended& value, Unsigned64& bits) {
    extended_to_double(value, SubnormalResults::truncated, bits);
}

// Toward minus infinity: a negative magnitude goes up to the next whole
// number, and a carry out of the fraction steps the exponent.
void integer_round_fraction(Unsigned64& bits) {
    Unsigned64 fraction;
    fraction_mask(bits, fraction);
    if (!top_bit_set(bits)) {
        clear_bits(bits, fraction);  // below 1: +0
    } else if (biased_exponent(bits) < ONE_EXPONENT) {
        bits = MINUS_ONE;  // from above -1
    } else {
        set_bits(bits, fraction);
        increment(bits);
    }
}

// In software arithmetic too a value out of range is an invalid operation
// for the fault handler.
int16_t integer_store_integer16(const Unsigned64&) { raise_arithmetic_fault(FAULT_INVALID_OPERATION); }

const ArithmeticEngine SOFTWARE_ENGINE = {scale_decimal, truncated_to_double, integer_round_fraction,
                                          integer_store_integer16};

#if LAPDOZER_X87
void x87_to_double(const Extended& value, Unsigned64& bits) {
    x87::extended_to_double(value, x87::ROUND_TO_NEAREST, bits);
}

const ArithmeticEngine COPROCESSOR_ENGINE = {x87::scale_decimal, x87_to_double, x87::round_down,
                                             x87::to_integer16};
#else
// Without an x87 unit the coprocessor mode takes the integer engine with
// the coprocessor's rounding; both give the same bits.
void rounded_to_double(const Extended& value, Unsigned64& bits) {
    extended_to_double(value, SubnormalResults::rounded, bits);
}

const ArithmeticEngine COPROCESSOR_ENGINE = {scale_decimal, rounded_to_double, integer_round_fraction,
                                             integer_store_integer16};
#endif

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

const ArithmeticEngine& chosen_engine() {
    return arithmetic_mode() == ArithmeticMode::coprocessor ? COPROCESSOR_ENGINE : SOFTWARE_ENGINE;
}

void round_down_with(const ArithmeticEngine& engine, Unsigned64& bits) {
    Unsigned64 fraction;
    fraction_mask(bits, fraction);
    if (any_bits_set(bits, fraction)) engine.round_fraction(bits);
}

int16_t to_integer16_with(const ArithmeticEngine& engine, const Unsigned64& bits) {
    int16_t value;
    return whole_integer16(bits, value) ? value : engine.store_integer16(bits);
}

// The double of a scanned number whose type mark has passed its test. A
// radix number's 32 bits fit a double exactly.
void value_with(const ArithmeticEngine& engine, const ScannedNumber& number, Unsigned64& bits) {
    bool negative = number.negative;
    clear_object(bits);
    if (number.radix) {
        int32_t integer = number.radix_value;
        negative = integer < 0;
        uint32_t radix_magnitude = negative ? 0u - static_cast<uint32_t>(integer) : static_cast<uint32_t>(integer);
        if (radix_magnitude != 0) {
            Extended value;
            Unsigned64 magnitude;
            set_halves(magnitude, 0, radix_magnitude);
            normalize(magnitude, value);
            extended_to_double(value, SubnormalResults::rounded, bits);
        }
    } else if (number.taken != 0) {
        Unsigned64 digits;
        padded_digits(number, digits);
        decimal_magnitude(engine, digits, number.exponent, bits);
    } else {
        negative = false;  // no nonzero digit: +0, whatever the sign and the exponent
    }
    if (negative) set_top_bit(bits);  // the sign
}

int16_t argument_number(StringValue text) {
    ScannedNumber number;
    scan_text(text, number);
    check_type_mark(number);
    int16_t value;
    if (read_off_scan(number, value)) return value;
    const ArithmeticEngine& engine = chosen_engine();
    Unsigned64 bits;
    value_with(engine, number, bits);
    round_down_with(engine, bits);
    return to_integer16_with(engine, bits);
}
