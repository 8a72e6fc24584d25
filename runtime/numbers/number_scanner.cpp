#include "runtime/numbers/number_scanner.h"

#include "runtime/clear_object.h"
#include "runtime/letter_case.h"
#include "runtime/numbers/unsigned64.h"
#include "runtime/run_time_error.h"

namespace {

const uint8_t END = 0;  // stands for the end of the text and the limit

// Just above every magnitude that a type mark accepts.
const uint32_t MAGNITUDE_CAP = 0x80000001;

// The digits with one more decimal digit on the right: out of line, as the
// scan and the padding both take it.
void append_digit(Unsigned64& digits, uint8_t digit) { multiply_add(digits, 10, digit); }

class Cursor {
public:
    // Until the scan starts, the limit is the end of the text.
    explicit Cursor(StringValue text) : bytes_(text.bytes), length_(text.length), position_(0), limit_(text.length) {}

    uint8_t peek() const;
    // The byte, with a to z as A to Z: letters are read in either case.
    uint8_t peek_upper_case() const;
    void advance() { ++position_; }
    uint16_t position() const { return position_; }

    // The number's scan starts here; it examines at most SCAN_LIMIT
    // characters from this one on. The cursor never passes the end of the
    // text, so the difference is the characters left.
    void start_scan() {
        if (length_ - position_ > SCAN_LIMIT) limit_ = static_cast<uint16_t>(position_ + SCAN_LIMIT);
    }

    void skip_leading_blanks() {
        for (uint8_t byte = peek(); byte == ' ' || byte == '\t' || byte == '\n'; byte = peek()) advance();
    }

    void skip_ignored();

private:
    // The text's bytes and length, kept apart: Open Watcom copies a whole
    // StringValue member through a function of its own, 26 bytes more of
    // LAPDOZER.COM.
    const uint8_t* bytes_;
    uint16_t length_;
    uint16_t position_;
    uint16_t limit_;
};

// Inside a decimal number blank, tab, line feed and CR are ignored wherever
// they stand.
bool is_ignored(uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

// Out of line: Open Watcom would otherwise copy the test into every caller,
// 126 bytes more of LAPDOZER.COM for some 900 cycles fewer on "1,30".
uint8_t Cursor::peek() const { return position_ < limit_ ? bytes_[position_] : END; }

uint8_t Cursor::peek_upper_case() const { return upper_case(peek()); }

void Cursor::skip_ignored() {
    while (is_ignored(peek())) advance();
}

bool is_digit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// The sign, if one stands here; true for a minus.
bool take_sign(Cursor& at) {
    uint8_t byte = at.peek();
    if (byte != '+' && byte != '-') return false;
    at.advance();
    return byte == '-';
}

inline void scan_decimal(Cursor& at, ScannedNumber& number) {
    at.skip_ignored();
    number.negative = take_sign(at);

    bool point = false;
    bool any_digit = false;
    uint8_t taken = 0;  // digits from the first nonzero one, up to SIGNIFICANT_DIGITS
    // The digits before the point less the zeros before the first nonzero
    // digit, on either side of the point: the scale of the digits taken.
    int16_t places = 0;
    for (;; at.advance()) {
        uint8_t byte = at.peek();
        if (!is_digit(byte)) {
            if (byte == '.' && !point)
                point = true;
            else if (!is_ignored(byte))
                break;
            continue;
        }
        uint8_t digit = static_cast<uint8_t>(byte - '0');
        any_digit = true;
        if (!point) ++places;
        if (taken == 0 && digit == 0) {
            --places;
        } else if (taken < SIGNIFICANT_DIGITS) {
            append_digit(number.digits, digit);  // cleared with the number
            ++taken;
        }
    }

    bool marker = false;
    int16_t written_exponent = 0;
    uint8_t byte = at.peek_upper_case();
    if (byte == 'E' || byte == 'D') {
        marker = true;
        at.advance();
        at.skip_ignored();
        bool negative_exponent = take_sign(at);
        for (at.skip_ignored(); is_digit(at.peek()); at.skip_ignored()) {
            int16_t digit = static_cast<int16_t>(at.peek() - '0');
            written_exponent = written_exponent > (EXPONENT_CAP - digit) / 10
                                   ? EXPONENT_CAP
                                   : static_cast<int16_t>(written_exponent * 10 + digit);
            at.advance();
        }
        if (negative_exponent) written_exponent = static_cast<int16_t>(-written_exponent);
    }
    number.end = at.position();
    number.mark = at.peek();

    // Only a number written as an integer needs its magnitude; all of its
    // digits stand before the point, and up to 18 of them are the digits
    // taken, before any padding.
    number.integer_form = any_digit && !point && !marker;
    number.integer_negative = number.negative;
    uint32_t low = low_half(number.digits);
    bool high_clear = places <= SIGNIFICANT_DIGITS && high_half(number.digits) == 0;
    number.integer_magnitude = high_clear && low <= MAGNITUDE_CAP ? low : MAGNITUDE_CAP;

    number.taken = taken;
    if (taken == 0) return;
    // The scan examines at most SCAN_LIMIT characters, so the scale of the
    // digits is small, and each bound is compared before the sum: 16 bits
    // hold every step.
    int16_t scale = static_cast<int16_t>(places - SIGNIFICANT_DIGITS);
    if (written_exponent < MIN_DECIMAL_EXPONENT - scale)
        number.exponent = MIN_DECIMAL_EXPONENT;
    else if (written_exponent > MAX_DECIMAL_EXPONENT - scale)
        number.exponent = MAX_DECIMAL_EXPONENT;
    else
        number.exponent = static_cast<int16_t>(written_exponent + scale);
}

// The value of a digit in radix 2^radix_bits, given in upper case, or 0xFF
// for no digit.
inline uint8_t radix_digit(uint8_t byte, uint8_t radix_bits) {
    uint8_t value;
    if (is_digit(byte))
        value = static_cast<uint8_t>(byte - '0');
    else if (byte >= 'A' && byte <= 'F')
        value = static_cast<uint8_t>(byte - 'A' + 10);
    else
        return 0xFF;
    if ((value >> radix_bits) != 0) return 0xFF;
    return value;
}

// Nothing is ignored inside a radix number. The radix is a power of two, so
// the accumulator grows by shifts, a bit at a time: Open Watcom shifts 32
// bits by a count in a loop of its own, and a shift by the digit's bits
// with a test of the bits shifted out takes 21 bytes more of LAPDOZER.COM.
// A digit that carries beyond 32 bits ends the number; the carry is
// dropped.
inline void scan_radix(Cursor& at, ScannedNumber& number, uint8_t radix_bits) {
    number.radix = true;
    number.negative = take_sign(at);
    uint32_t accumulator = 0;
    bool any_digit = false;
    bool carry = false;
    for (uint8_t digit; !carry && (digit = radix_digit(at.peek_upper_case(), radix_bits)) != 0xFF; at.advance()) {
        for (uint8_t bit = 0; bit < radix_bits; ++bit) {
            carry = carry || (accumulator & 0x80000000) != 0;
            accumulator <<= 1;
        }
        accumulator |= digit;
        any_digit = true;
    }
    number.end = at.position();
    number.mark = at.peek();

    uint32_t result = number.negative ? 0u - accumulator : accumulator;
    number.integer_form = any_digit && !carry;
    number.integer_negative = number.negative;
    number.integer_magnitude = accumulator;
    if (result <= 0xFFFF && number.mark != '&') {
        int16_t reading = static_cast<int16_t>(result);  // the 16-bit reading
        result = static_cast<uint32_t>(static_cast<int32_t>(reading));
        number.integer_negative = reading < 0;
        number.integer_magnitude = reading < 0 ? 0u - result : result;
    }
    number.radix_value = static_cast<int32_t>(result);
}

}  // namespace

void scan_text(StringValue text, ScannedNumber& number) {
    clear_object(number);
    Cursor at(text);
    at.skip_leading_blanks();
    uint8_t radix_bits = 0;  // a decimal number
    if (at.peek() == '&') {
        at.advance();
        radix_bits = 3;
        uint8_t letter = at.peek_upper_case();
        if (letter == 'H' || letter == 'O') {
            at.advance();
            if (letter == 'H') radix_bits = 4;
        }
    }
    at.start_scan();
    if (radix_bits != 0)
        scan_radix(at, number, radix_bits);
    else
        scan_decimal(at, number);
}

void padded_digits(const ScannedNumber& number, Unsigned64& digits) {
    digits = number.digits;
    for (uint8_t missing = static_cast<uint8_t>(SIGNIFICANT_DIGITS - number.taken); missing != 0; --missing)
        append_digit(digits, 0);
}

bool integer_within(const ScannedNumber& number, uint32_t most) {
    if (number.integer_negative) ++most;
    return number.integer_form && number.integer_magnitude <= most;
}

void check_type_mark(const ScannedNumber& number) {
    uint32_t most;
    if (number.mark == '%')
        most = 0x7FFF;
    else if (number.mark == '&')
        most = 0x7FFFFFFF;
    else
        return;
    if (!integer_within(number, most)) raise_error(ERROR_TYPE_MISMATCH);
}
