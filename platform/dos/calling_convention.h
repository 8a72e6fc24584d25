// The calling convention of the DOS build, read by the compiler before every
// file (-fi). Open Watcom's own has each function keep every register it
// uses; here a function may change AX, BX, CX, DX, SI, DI and ES, and a
// caller keeps what it still needs, which makes the program smaller. BP
// (the frame) and DS (the program's segment) are kept as before. The
// assembly entries don't rely on a called function keeping any register.
#pragma once

// The headers first: their own declarations follow the library's
// convention.
#include <stddef.h>
#include <stdint.h>

#pragma aux default modify [ax bx cx dx si di es]
