// Facts of the build target, detected once.
#pragma once

#include <cstdint>

#if defined(__i386__) && defined(LAPDOZER_DOS)
#define LAPDOZER_16_BIT 1
#else
#define LAPDOZER_16_BIT 0
#endif

// The string area: on DOS it shares the 64 KB data segment with the program.
#if LAPDOZER_16_BIT
inline constexpr uint16_t STRING_AREA_SIZE = 16384;
#else
inline constexpr uint16_t STRING_AREA_SIZE = 65535;
#endif
