// The one place where the two compilers of the core differ. GCC builds it for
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

// Open Watcom leaves the members of a value-initialised object, T(), as the
// stack held them, where C++ sets them to zero; so the core clears an object
// through this instead.
template <typename Object>
inline void clear_object(Object& object) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&object);
    for (size_t index = 0; index < sizeof object; ++index) bytes[index] = 0;
}

// leading_zeros32 and leading_zeros64 count the zero bits above the top set
// bit of a value other than 0.

#if defined(__WATCOMC__)

// A function that never returns to its caller.
#define LAPDOZER_NO_RETURN __declspec(aborts)

// Open Watcom inlines no function across files, and these are called from
// other files only.
#define LAPDOZER_NO_INLINE

// A variable whose initial value the compiler must lay out as data. Open
// Watcom cannot be asked; the host build checks the same source.
#define LAPDOZER_CONSTINIT

// The frame of the function that writes it: BP, which every function of the
// DOS build sets up (-of+) as the link to its caller's frame, followed by
// its return point.
extern "C" void* lapdozer_frame_address();
#pragma aux lapdozer_frame_address = "mov ax,bp" value[ax] modify exact[ax] nomemory
#define LAPDOZER_FRAME_ADDRESS() lapdozer_frame_address()

// The 8086 has no instruction that counts leading zeros; the value is
// shifted until its top bit is set, a byte at a time first.
inline uint8_t leading_zeros32(uint32_t value) {
    uint8_t count = 0;
    if ((value >> 16) == 0) {
        count = 16;
        value <<= 16;
    }
    if ((value >> 24) == 0) {
        count = static_cast<uint8_t>(count + 8);
        value <<= 8;
    }
    while ((value & 0x80000000) == 0) {
        ++count;
        value <<= 1;
    }
    return count;
}

inline uint8_t leading_zeros64(uint64_t value) {
    uint32_t high = static_cast<uint32_t>(value >> 32);
    if (high != 0) return leading_zeros32(high);
    return static_cast<uint8_t>(32 + leading_zeros32(static_cast<uint32_t>(value)));
}

#elif defined(__GNUC__)

#define LAPDOZER_NO_RETURN [[noreturn]]
#define LAPDOZER_NO_INLINE __attribute__((noinline))
#define LAPDOZER_CONSTINIT constinit
#define LAPDOZER_FRAME_ADDRESS() __builtin_frame_address(0)

inline uint8_t leading_zeros32(uint32_t value) { return static_cast<uint8_t>(__builtin_clz(value)); }
inline uint8_t leading_zeros64(uint64_t value) { return static_cast<uint8_t>(__builtin_clzll(value)); }

#else
#error "The core is built by GCC (host) or Open Watcom (DOS)"
#endif
