// Facts of the build target, detected once.
#pragma once

#include <cstdint>

#if defined(__i386__) && defined(LAPDOZER_DOS)
#define LAPDOZER_16_BIT 1
#else
#define LAPDOZER_16_BIT 0
#endif

// An x87 unit (the 8087 family): the register stack, the control word and
// the status word, reached with the same instructions on an x86 host and on
// the 8087 of the DOS machine. The coprocessor arithmetic is built only here.
#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
#define LAPDOZER_X87 1
#else
#define LAPDOZER_X87 0
#endif

// The string area: on DOS it shares the 64 KB data segment with the program.
#if LAPDOZER_16_BIT
inline constexpr uint16_t STRING_AREA_SIZE = 16384;
#else
inline constexpr uint16_t STRING_AREA_SIZE = 65535;
#endif
