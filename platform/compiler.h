// The one place where the two compilers of the core differ in spelling. Two
// headers of the number engine spell operations for each of them beside the
// code that takes them: the 64-bit word operations (word_operations.h), which
// Open Watcom would make library calls, and the x87 steps (x87_steps.h),
// whose two spellings meet a fault in different ways. GCC builds the core for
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

#elif defined(__GNUC__)

#define LAPDOZER_OPEN_WATCOM 0
#if defined(__i386__) || defined(__x86_64__)
#define LAPDOZER_X86 1
#else
#define LAPDOZER_X86 0
#endif

#define LAPDOZER_NO_RETURN [[noreturn]]
#define LAPDOZER_FAR
#define LAPDOZER_NO_INLINE __attribute__((noinline))
// Every function of the host build keeps its frame (-fno-omit-frame-pointer).
#define LAPDOZER_FRAMED
#define LAPDOZER_CONSTINIT constinit
#define LAPDOZER_FRAME_ADDRESS() __builtin_frame_address(0)

#else
#error "The core is built by GCC (host) or Open Watcom (DOS)"
#endif
