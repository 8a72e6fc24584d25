// The 64-bit unsigned value of the number engine: a double's bit pattern,
// the significand of an extended value, the digits of a scanned number.
// It is held as four 16-bit words, the least significant first: where an
// x86 keeps the words of a 64-bit integer in memory, and where the x87
// loads and stores them. The operations change a value in place, or give
// their result through one out-parameter: Open Watcom copies a returned
// structure once more, and the engine's results returned by value took
// some 290 bytes more of LAPDOZER.COM.
//
// The operations that Open Watcom would make library calls of (it shifts
// and multiplies 64 bits only through them) have two spellings. The
// portable one is plain 64-bit arithmetic: the reference, and the host's.
// The word spelling, the DOS build's, works a word at a time through the
// instructions that platform/compiler.h names: a multiplication of two
// words, and a shift of four words by one bit through the carry. A unit
// test runs both spellings over one table of cases on the host, where those
// instructions have their C++ forms.
#pragma once

#include "platform/compiler.h"
#include "platform/facts.h"

const uint8_t UNSIGNED64_WORDS = 4;

// A constant is written {{word 0, word 1, word 2, word 3}}.
struct Unsigned64 {
    uint16_t words[UNSIGNED64_WORDS];
};

// A full product: 128 bits, the least significant word first.
struct Unsigned128 {
    Unsigned64 low;
    Unsigned64 high;
};

inline uint32_t low_half(const Unsigned64& value) {
    return static_cast<uint32_t>(value.words[1]) << 16 | value.words[0];
}
inline uint32_t high_half(const Unsigned64& value) {
    return static_cast<uint32_t>(value.words[3]) << 16 | value.words[2];
}

inline void set_halves(Unsigned64& value, uint32_t high, uint32_t low) {
    value.words[0] = static_cast<uint16_t>(low);
    value.words[1] = static_cast<uint16_t>(low >> 16);
    value.words[2] = static_cast<uint16_t>(high);
    value.words[3] = static_cast<uint16_t>(high >> 16);
}

inline Unsigned64 unsigned64(uint32_t high, uint32_t low) {
    Unsigned64 value;
    set_halves(value, high, low);
    return value;
}

inline bool top_bit_set(const Unsigned64& value) { return (value.words[3] & 0x8000) != 0; }
inline void set_top_bit(Unsigned64& value) { value.words[3] = static_cast<uint16_t>(value.words[3] | 0x8000); }
inline void clear_top_bit(Unsigned64& value) { value.words[3] = static_cast<uint16_t>(value.words[3] & 0x7FFF); }
inline bool lowest_bit_set(const Unsigned64& value) { return (value.words[0] & 1) != 0; }

inline bool is_zero(const Unsigned64& value) {
    return (value.words[0] | value.words[1] | value.words[2] | value.words[3]) == 0;
}

inline bool operator==(const Unsigned64& left, const Unsigned64& right) {
    for (uint8_t index = 0; index < UNSIGNED64_WORDS; ++index)
        if (left.words[index] != right.words[index]) return false;
    return true;
}
inline bool operator!=(const Unsigned64& left, const Unsigned64& right) { return !(left == right); }

// From the most significant word down, the first that differs decides.
inline bool operator<(const Unsigned64& left, const Unsigned64& right) {
    for (uint8_t index = UNSIGNED64_WORDS; index-- != 0;)
        if (left.words[index] != right.words[index]) return left.words[index] < right.words[index];
    return false;
}

// The bits of the mask set in the value, or cleared in it.
inline void set_bits(Unsigned64& value, const Unsigned64& mask) {
    for (uint8_t index = 0; index < UNSIGNED64_WORDS; ++index) value.words[index] |= mask.words[index];
}
inline void clear_bits(Unsigned64& value, const Unsigned64& mask) {
    for (uint8_t index = 0; index < UNSIGNED64_WORDS; ++index)
        value.words[index] = static_cast<uint16_t>(value.words[index] & ~mask.words[index]);
}
inline bool any_bits_set(const Unsigned64& value, const Unsigned64& mask) {
    for (uint8_t index = 0; index < UNSIGNED64_WORDS; ++index)
        if ((value.words[index] & mask.words[index]) != 0) return true;
    return false;
}

// value + 1, modulo 2^64.
void increment(Unsigned64& value);

// The value as the compiler's own 64-bit integer, and back: the portable
// spelling's arithmetic, and the host's tests.
inline uint64_t to_uint64(const Unsigned64& value) {
    return static_cast<uint64_t>(high_half(value)) << 32 | low_half(value);
}
inline Unsigned64 from_uint64(uint64_t bits) {
    return unsigned64(static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits));
}

namespace portable_spelling {

inline uint64_t joined(const Unsigned64& value) { return to_uint64(value); }
inline void set(Unsigned64& value, uint64_t bits) { value = from_uint64(bits); }

inline void shift_left_once(Unsigned64& value) { set(value, joined(value) << 1); }
inline void shift_right(Unsigned64& value, uint8_t count) { set(value, joined(value) >> count); }

inline void multiply_add(Unsigned64& value, uint16_t factor, uint8_t addend) {
    set(value, joined(value) * factor + addend);
}

// As on paper, in 32-bit pieces, as fast_float's generic full
// multiplication: the middle column sums three pieces below 2^32, which 64
// bits hold.
inline void full_multiplication(const Unsigned64& left, const Unsigned64& right, Unsigned128& product) {
    uint64_t low_low = static_cast<uint64_t>(low_half(left)) * low_half(right);
    uint64_t low_high = static_cast<uint64_t>(low_half(left)) * high_half(right);
    uint64_t high_low = static_cast<uint64_t>(high_half(left)) * low_half(right);
    uint64_t high_high = static_cast<uint64_t>(high_half(left)) * high_half(right);
    uint64_t middle = (low_low >> 32) + static_cast<uint32_t>(low_high) + static_cast<uint32_t>(high_low);
    set_halves(product.low, static_cast<uint32_t>(middle), static_cast<uint32_t>(low_low));
    set(product.high, high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32));
}

}  // namespace portable_spelling

namespace word_spelling {

inline void shift_left_once(Unsigned64& value) { shift_four_words_left_once(value.words); }

inline void shift_right(Unsigned64& value, uint8_t count) {
    for (; count != 0; --count) shift_four_words_right_once(value.words);
}

inline void multiply_add(Unsigned64& value, uint16_t factor, uint8_t addend) {
    uint32_t carry = addend;
    for (uint16_t* word = value.words; word != value.words + UNSIGNED64_WORDS; ++word) {
        carry += multiply_words(*word, factor);
        *word = static_cast<uint16_t>(carry);
        carry >>= 16;
    }
}

// Word by word as on paper, a row for each word of the left factor, the
// least significant first: each row adds into the words that the rows
// before it left, and writes its last word before the next row reads it.
inline void full_multiplication(const Unsigned64& left, const Unsigned64& right, Unsigned128& product) {
    uint16_t words[2 * UNSIGNED64_WORDS];
    for (uint16_t* cell = words; cell != words + UNSIGNED64_WORDS; ++cell) *cell = 0;
    uint16_t* row = words;
    for (const uint16_t* left_word = left.words; left_word != left.words + UNSIGNED64_WORDS; ++left_word, ++row) {
        uint32_t carry = 0;
        uint16_t* cell = row;
        const uint16_t* right_word = right.words;
        for (; right_word != right.words + UNSIGNED64_WORDS; ++right_word, ++cell) {
            carry += multiply_words(*left_word, *right_word) + *cell;
            *cell = static_cast<uint16_t>(carry);
            carry >>= 16;
        }
        *cell = static_cast<uint16_t>(carry);
    }
    for (uint8_t index = 0; index < UNSIGNED64_WORDS; ++index) {
        product.low.words[index] = words[index];
        product.high.words[index] = words[UNSIGNED64_WORDS + index];
    }
}

}  // namespace word_spelling

// The spelling of the build, chosen by a constant: both are compiled
// everywhere, and the other one drops out. A conditional expression, as
// Open Watcom warns of an if whose condition is constant.
inline void shift_left_once(Unsigned64& value) {
    LAPDOZER_16_BIT ? word_spelling::shift_left_once(value) : portable_spelling::shift_left_once(value);
}

// count below 64.
inline void shift_right(Unsigned64& value, uint8_t count) {
    LAPDOZER_16_BIT ? word_spelling::shift_right(value, count) : portable_spelling::shift_right(value, count);
}

// value × factor + addend, modulo 2^64.
inline void multiply_add(Unsigned64& value, uint16_t factor, uint8_t addend) {
    LAPDOZER_16_BIT ? word_spelling::multiply_add(value, factor, addend)
                    : portable_spelling::multiply_add(value, factor, addend);
}

inline void full_multiplication(const Unsigned64& left, const Unsigned64& right, Unsigned128& product) {
    LAPDOZER_16_BIT ? word_spelling::full_multiplication(left, right, product)
                    : portable_spelling::full_multiplication(left, right, product);
}
