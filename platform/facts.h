// Facts of the build target, detected once.
#pragma once

#include "platform/compiler.h"

// The DOS program is the one 16-bit build, and Open Watcom compiles it.
#define LAPDOZER_16_BIT LAPDOZER_OPEN_WATCOM

// An x87 unit (the 8087 family): the register stack, the control word and
// the status word, on the DOS machine (an optional 8087) and on an x86 host.
// Without it, coprocessor mode runs the integer engine with the x87's
// rounding, which gives the same bits.
#define LAPDOZER_X87 LAPDOZER_X86
