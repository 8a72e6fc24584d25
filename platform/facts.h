// Facts of the build target, detected once.
#pragma once

#include "platform/compiler.h"

// The DOS program is the one 16-bit build, and Open Watcom compiles it for
// the 8086.
#define LAPDOZER_16_BIT LAPDOZER_OPEN_WATCOM

// An x86 processor: the 8086 of the DOS program, or an x86 host.
#if LAPDOZER_OPEN_WATCOM || defined(__i386__) || defined(__x86_64__)
#define LAPDOZER_X86 1
#else
#define LAPDOZER_X86 0
#endif

// An x87 unit (the 8087 family): the register stack, the control word and
// the status word, on the DOS machine (an optional 8087) and on an x86 host.
// Without it, coprocessor mode runs the integer engine with the x87's
// rounding, which gives the same bits.
#define LAPDOZER_X87 LAPDOZER_X86
