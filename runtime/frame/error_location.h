// The error location: where in the command logic the failing service was
// called. The command logic's procedures register their frames so that a
// raise can find the call that led to it.
#pragma once

#include <cstdint>

struct ErrorLocation {
    uint16_t segment;
    uint16_t offset;
};

// Registers the frame of a command-logic procedure for its lifetime:
//   ProcedureFrame procedure{__builtin_frame_address(0)};
class ProcedureFrame {
public:
    explicit ProcedureFrame(void* frame);
    ~ProcedureFrame();
    ProcedureFrame(const ProcedureFrame&) = delete;
    ProcedureFrame& operator=(const ProcedureFrame&) = delete;

private:
    void* previous_;
};

void clear_procedure_frames();

// Walks the frame chain from the caller of this function outward to the
// frame called by the current procedure; its return point is the location.
[[gnu::noinline]] ErrorLocation error_location();

// True when a handler's entry interrupted a run-time service rather than
// the command logic's own code.
[[gnu::noinline]] bool service_in_progress();
