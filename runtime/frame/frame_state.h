// What start-up records and the end steps give back. The interrupt vectors
// are the platform's to record (platform/interrupt_vectors.h).
#pragma once

#include "platform/dos_services.h"
#include "runtime/run_time_error.h"

struct FrameState {
    ErrorCode current_error_code;
    platform::SystemVersion version;
    const uint8_t* command_tail;
    const uint8_t LAPDOZER_FAR* environment;
    uint8_t break_checking;
};

extern FrameState frame_state;
