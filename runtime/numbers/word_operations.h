// The operations on a 64-bit value that the number engine builds from the
// processor's words: the multiplication of two words, the value's halves,
// an addition to its top word and its shifts. Open Watcom joins, splits and
// shifts 64 bits only through library calls, so its spelling works on the
// words where the value lies in memory, least significant first; GCC's is
// the plain 64-bit arithmetic.
#pragma once

#include "platform/compiler.h"

#if LAPDOZER_OPEN_WATCOM

// ProcessorWord is the widest integer that the processor multiplies in one
// instruction, ProcessorProduct the type of its full product: the word of
// multi-word arithmetic. multiply_words gives that product.
typedef uint16_t ProcessorWord;
typedef uint32_t ProcessorProduct;
extern "C" ProcessorProduct multiply_words(ProcessorWord left, ProcessorWord right);
#pragma aux multiply_words = "mul dx" parm[ax][dx] value[dx ax] modify exact[ax dx] nomemory

// A word of a 64-bit value where it lies in memory, least significant
// first; so too its halves.
typedef ProcessorWord AliasedWord;

inline uint32_t low_half(const uint64_t& value) { return *reinterpret_cast<const uint32_t*>(&value); }
inline uint32_t high_half(const uint64_t& value) { return *(reinterpret_cast<const uint32_t*>(&value) + 1); }

// value + addend × 2^48, modulo 2^64.
inline void add_in_top_word(uint64_t& value, ProcessorWord addend) {
    *(reinterpret_cast<AliasedWord*>(&value) + 3) += addend;
}

// The value shifted in place, down or up by one bit, or down by a count
// below 64.
extern "C" void shift_right_once(uint64_t* value);
#pragma aux shift_right_once = \
    "shr word ptr [bx+6],1" "rcr word ptr [bx+4],1" "rcr word ptr [bx+2],1" "rcr word ptr [bx],1" \
    parm[bx] modify exact[]
inline void shift_right_by(uint64_t* value, uint8_t count) {
    for (; count != 0; --count) shift_right_once(value);
}
extern "C" void shift_left_once(uint64_t* value);
#pragma aux shift_left_once = \
    "shl word ptr [bx],1" "rcl word ptr [bx+2],1" "rcl word ptr [bx+4],1" "rcl word ptr [bx+6],1" \
    parm[bx] modify exact[]

#else

typedef uint32_t ProcessorWord;
typedef uint64_t ProcessorProduct;
inline ProcessorProduct multiply_words(ProcessorWord left, ProcessorWord right) {
    return static_cast<ProcessorProduct>(left) * right;
}

// A word of a 64-bit value where it lies in memory, least significant
// first; GCC is told that it aliases the value.
typedef uint32_t __attribute__((__may_alias__)) AliasedWord;
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the words of a 64-bit value, least significant first");

inline uint32_t low_half(const uint64_t& value) { return static_cast<uint32_t>(value); }
inline uint32_t high_half(const uint64_t& value) { return static_cast<uint32_t>(value >> 32); }

// value + addend × 2^32, modulo 2^64.
inline void add_in_top_word(uint64_t& value, ProcessorWord addend) { value += static_cast<uint64_t>(addend) << 32; }

inline void shift_right_once(uint64_t* value) { *value >>= 1; }
inline void shift_right_by(uint64_t* value, uint8_t count) { *value >>= count; }
inline void shift_left_once(uint64_t* value) { *value <<= 1; }

#endif

const uint8_t WORD_BITS = sizeof(ProcessorWord) * 8;
const uint8_t VALUE_WORDS = 64 / WORD_BITS;  // the words of a 64-bit value
// Where the top word starts: add_in_top_word adds at this bit.
const uint8_t TOP_WORD_SHIFT = 64 - WORD_BITS;

// The value's words, least significant first, for the loops that walk them
// all: VALUE_WORDS of them from here on.
inline AliasedWord* words_of(uint64_t& value) { return reinterpret_cast<AliasedWord*>(&value); }
inline const AliasedWord* words_of(const uint64_t& value) { return reinterpret_cast<const AliasedWord*>(&value); }

inline bool top_bit_set(const uint64_t& value) { return (high_half(value) & 0x80000000u) != 0; }
