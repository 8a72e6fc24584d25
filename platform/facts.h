// Facts of the build target, detected once.
#pragma once

#include "platform/compiler.h"

// The DOS program is the one 16-bit build, and Open Watcom compiles it.
#if defined(__WATCOMC__)
#define LAPDOZER_16_BIT 1
#else
#define LAPDOZER_16_BIT 0
#endif

// An x87 unit (the 8087 family): the register stack, the control word and
// the status word, on the DOS machine (an optional 8087) and on an x86 host.
// Without it, coprocessor mode runs the integer engine with the x87's
// rounding, which gives the same bits.
#if LAPDOZER_16_BIT || ((defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__))
#define LAPDOZER_X87 1
#else
#define LAPDOZER_X87 0
#endif
