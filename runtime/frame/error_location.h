// The error location: where in the command logic the failing service was
// called. The command logic's procedures register their frames so that a
// raise can find the call that led to it.
#pragma once

#include "platform/compiler.h"

struct ErrorLocation {
    uint16_t segment;
    uint16_t offset;
};

// The frame of the function that writes it, which must be LAPDOZER_FRAMED
// or need a frame anyway: the link to its caller's frame, followed by its
// return point. Open Watcom has no built-in for it: the DOS build reads BP.
#if LAPDOZER_OPEN_WATCOM
extern "C" void* lapdozer_frame_address();
#pragma aux lapdozer_frame_address = "mov ax,bp" value[ax] modify exact[ax] nomemory
#define LAPDOZER_FRAME_ADDRESS() lapdozer_frame_address()
#else
#define LAPDOZER_FRAME_ADDRESS() __builtin_frame_address(0)
#endif

// The command logic's procedures register their frames. On entry
//   void* caller = enter_procedure(LAPDOZER_FRAME_ADDRESS());
// makes the procedure's frame the current one and gives the one before,
// which leave_procedure(caller) puts back before the procedure returns. A
// procedure that ends the program never returns, so it leaves nothing.
void* enter_procedure(void* frame);
void leave_procedure(void* caller);

void clear_procedure_frames();

// Walks the frame chain from the caller of this function outward to the
// frame called by the current procedure; its return point is the location.
LAPDOZER_NO_INLINE ErrorLocation LAPDOZER_FRAMED error_location();

// True when a handler's entry interrupted a run-time service rather than
// the command logic's own code.
LAPDOZER_NO_INLINE bool LAPDOZER_FRAMED service_in_progress();
