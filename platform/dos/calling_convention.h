// The calling convention of the DOS build, read by the compiler before every
// file (-fi). Open Watcom's own has each function keep every register it
// uses. Here a function may change AX, BX, CX, DX and SI, and keeps DI and
// ES: a caller keeps a pointer or a count in DI across its calls instead of
// saving and reloading it around each, and a function that needs SI for
// itself need not save it. Of the registers that a function might keep,
// this choice makes the program smallest. BP (the frame) and DS (the
// program's segment) are kept as before. The assembly entries don't rely on
// a called function keeping any register.
#pragma once

// The headers first: their own declarations follow the library's
// convention.
#include <stddef.h>
#include <stdint.h>

#pragma aux default modify [ax bx cx dx si]
