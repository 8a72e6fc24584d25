// The error location: where in the command logic the failing service was
// called. The command logic's procedures register their frames so that a
// raise can find the call that led to it.
#pragma once

#include "platform/compiler.h"

struct ErrorLocation {
    uint16_t segment;
    uint16_t offset;
};

// Registers the frame of a command-logic procedure for its lifetime:
//   ProcedureFrame procedure(LAPDOZER_FRAME_ADDRESS());
class ProcedureFrame {
public:
    explicit ProcedureFrame(void* frame);
    ~ProcedureFrame();

private:
    ProcedureFrame(const ProcedureFrame&);
    ProcedureFrame& operator=(const ProcedureFrame&);

    void* previous_;
};

void clear_procedure_frames();

// Walks the frame chain from the caller of this function outward to the
// frame called by the current procedure; its return point is the location.
LAPDOZER_NO_INLINE ErrorLocation error_location();

// True when a handler's entry interrupted a run-time service rather than
// the command logic's own code.
LAPDOZER_NO_INLINE bool service_in_progress();
