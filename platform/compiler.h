// The one place where the two compilers of the core differ in spelling.
// GCC builds the core for the host in C++20; Open Watcom builds it for DOS
// in its C++98 with nullptr, static_assert, decltype and long long (wpp
// -za0x). The core is written in the language that both accept, with the
// spellings below. Two of Open Watcom's limits shape that language beyond
// C++98: it deduces no array bound in a template, and it takes nullptr
// everywhere but as the operand of a return (or of a conditional there), so
// a function returns it converted to its type, static_cast<Frame*>(nullptr),
// or a named null pointer where that measures smaller, with its saving
// written beside it.
//
// Two headers spell operations for each compiler beside the code that takes
// them: the x87 steps (x87_steps.h), whose two spellings meet a fault in
// different ways, and the frame address that the error location starts from
// (error_location.h). The facts of the build target stand in
// platform/facts.h.
#pragma once

// The fixed-width integer types, in the global namespace for both: Open
// Watcom's <cstdint> puts them in std:: only.
#include <stddef.h>
#include <stdint.h>

#if defined(__WATCOMC__)

#define LAPDOZER_OPEN_WATCOM 1

// A function that never returns to its caller.
#define LAPDOZER_NO_RETURN __declspec(aborts)

// A pointer to memory that may lie outside the program's own segment, such
// as the environment block that the system keeps: a segment and an offset.
#define LAPDOZER_FAR __far

// Open Watcom inlines no function across files, and these are called from
// other files only.
#define LAPDOZER_NO_INLINE

// A variable whose initial value the compiler must lay out as data. Open
// Watcom cannot be asked; the host build checks the same source.
#define LAPDOZER_CONSTINIT

// A function that sets up its own frame before anything else: BP pushed,
// then set to SP; the DOS build gives the other functions one only where
// their code needs it (-of). doc/error-location.md gives the rule of which
// functions carry it. Written between the return type and the name.
#pragma aux lapdozer_framed frame
#define LAPDOZER_FRAMED __pragma("lapdozer_framed")

// The instructions of multi-word arithmetic: the full product of two 16-bit
// words, one MUL where Open Watcom would call a library routine (62 bytes
// of LAPDOZER.COM and some 2,700 cycles on "1,30"), and four words, the
// least significant first, shifted by one bit through the carry, where it
// would take a word at a time (152 bytes).
extern "C" uint32_t multiply_words(uint16_t left, uint16_t right);
#pragma aux multiply_words = "mul dx" parm[ax][dx] value[dx ax] modify exact[ax dx] nomemory
extern "C" void shift_four_words_left_once(uint16_t words[4]);
#pragma aux shift_four_words_left_once = \
    "shl word ptr [bx],1" "rcl word ptr [bx+2],1" "rcl word ptr [bx+4],1" "rcl word ptr [bx+6],1" \
    parm[bx] modify exact[]
extern "C" void shift_four_words_right_once(uint16_t words[4]);
#pragma aux shift_four_words_right_once = \
    "shr word ptr [bx+6],1" "rcr word ptr [bx+4],1" "rcr word ptr [bx+2],1" "rcr word ptr [bx],1" \
    parm[bx] modify exact[]

#elif defined(__GNUC__)

#define LAPDOZER_OPEN_WATCOM 0

#define LAPDOZER_NO_RETURN [[noreturn]]
#define LAPDOZER_FAR
#define LAPDOZER_NO_INLINE __attribute__((noinline))
// Every function of the host build keeps its frame (-fno-omit-frame-pointer);
// the mark files a function in a section of its own, where a host test finds
// it.
#define LAPDOZER_FRAMED __attribute__((section("lapdozer_framed")))
#define LAPDOZER_CONSTINIT constinit
// The instructions of multi-word arithmetic in C++, for the host's build of
// the code that takes them.
inline uint32_t multiply_words(uint16_t left, uint16_t right) { return static_cast<uint32_t>(left) * right; }
inline void shift_four_words_left_once(uint16_t words[4]) {
    for (int index = 3; index > 0; --index)
        words[index] = static_cast<uint16_t>(words[index] << 1 | words[index - 1] >> 15);
    words[0] = static_cast<uint16_t>(words[0] << 1);
}
inline void shift_four_words_right_once(uint16_t words[4]) {
    for (int index = 0; index < 3; ++index)
        words[index] = static_cast<uint16_t>(words[index] >> 1 | words[index + 1] << 15);
    words[3] = static_cast<uint16_t>(words[3] >> 1);
}

#else
#error "The core is built by GCC (host) or Open Watcom (DOS)"
#endif
