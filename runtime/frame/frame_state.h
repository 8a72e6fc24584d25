// What start-up records and the end steps give back.
#pragma once

#include "platform/dos_services.h"
#include "runtime/run_time_error.h"

struct FrameState {
    ErrorCode current_error_code;
    platform::SystemVersion version;
    const uint8_t* command_tail;
    const uint8_t LAPDOZER_FAR* environment;
    uint8_t break_checking;
    platform::InterruptVector divide_vector_found;  // vector 00h before anything
    platform::InterruptVector divide_fault;         // vectors 00h, 04h and 24h
    platform::InterruptVector overflow_trap;        // saved while the handlers
    platform::InterruptVector critical_error;       // are installed
    platform::InterruptVector keyboard_copy;        // vectors EFh and F0h
    platform::InterruptVector timer_copy;
};

extern FrameState frame_state;
