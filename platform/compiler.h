// The one place where the two compilers of the core differ in spelling. One
// header of the number engine spells operations for each of them beside the
// code that takes them: the x87 steps (x87_steps.h), whose two spellings
// meet a fault in different ways. GCC builds the core for
// the host in C++20; Open Watcom builds it for DOS in its C++98 with nullptr,
// static_assert, decltype and long long (wpp -za0x). Everything else in the
// core is written in the language that both accept. Two of Open Watcom's
// limits shape that language beyond C++98: it deduces no array bound in a
// template, and it takes nullptr everywhere but as the operand of a return,
// so a function returns a named null pointer instead.
#pragma once

// The fixed-width integer types, in the global namespace for both: Open
// Watcom's <cstdint> puts them in std:: only.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

// Open Watcom leaves the members of a value-initialised object, T(), as the
// stack held them, where C++ sets them to zero; so the core clears an object
// through this instead.
template <typename Object>
inline void clear_object(Object& object) {
    memset(&object, 0, sizeof object);
}

#if defined(__WATCOMC__)

// The compiler, and whether it builds for an x86 processor: Open Watcom
// builds the DOS program for the 8086.
#define LAPDOZER_OPEN_WATCOM 1
#define LAPDOZER_X86 1

// A function that never returns to its caller.
#define LAPDOZER_NO_RETURN __declspec(aborts)

// Open Watcom inlines no function across files, and these are called from
// other files only.
#define LAPDOZER_NO_INLINE

// A variable whose initial value the compiler must lay out as data. Open
// Watcom cannot be asked; the host build checks the same source.
#define LAPDOZER_CONSTINIT

// A function that sets up its own frame before anything else: BP pushed,
// then set to SP. The DOS build gives the other functions one only where
// their code needs it (-of). A run-time error walks these frames to the
// command logic's call, so every run-time service that the command logic
// calls carries this, unless no error can arise in it (it calls nothing and
// holds no system call, division or 8087 instruction); and so does every
// function that reads its own frame or its caller's. Written between the
// return type and the name.
#pragma aux lapdozer_framed frame
#define LAPDOZER_FRAMED __pragma("lapdozer_framed")

// The frame of the function that writes it, which must be LAPDOZER_FRAMED
// or need a frame anyway: BP, the link to its caller's frame, followed by
// its return point.
extern "C" void* lapdozer_frame_address();
#pragma aux lapdozer_frame_address = "mov ax,bp" value[ax] modify exact[ax] nomemory
#define LAPDOZER_FRAME_ADDRESS() lapdozer_frame_address()

// The instructions of multi-word arithmetic, where Open Watcom would call a
// library routine or take a word at a time: the full product of two 16-bit
// words (one MUL), and four words, the least significant first, shifted by
// one bit through the carry.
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
#if defined(__i386__) || defined(__x86_64__)
#define LAPDOZER_X86 1
#else
#define LAPDOZER_X86 0
#endif

#define LAPDOZER_NO_RETURN [[noreturn]]
#define LAPDOZER_NO_INLINE __attribute__((noinline))
// Every function of the host build keeps its frame (-fno-omit-frame-pointer).
#define LAPDOZER_FRAMED
#define LAPDOZER_CONSTINIT constinit
#define LAPDOZER_FRAME_ADDRESS() __builtin_frame_address(0)
inline uint32_t multiply_words(uint16_t left, uint16_t right) { return static_cast<uint32_t>(left) * right; }
inline void shift_four_words_left_once(uint16_t words[4]) {
    for (int index = 3; index > 0; --index) words[index] = static_cast<uint16_t>(words[index] << 1 | words[index - 1] >> 15);
    words[0] = static_cast<uint16_t>(words[0] << 1);
}
inline void shift_four_words_right_once(uint16_t words[4]) {
    for (int index = 0; index < 3; ++index) words[index] = static_cast<uint16_t>(words[index] >> 1 | words[index + 1] << 15);
    words[3] = static_cast<uint16_t>(words[3] >> 1);
}

#else
#error "The core is built by GCC (host) or Open Watcom (DOS)"
#endif
