// The critical-error handler: a device that fails during a system call ends
// the program with a run-time error.
#pragma once

#include "platform/dos_services.h"
#include "runtime/frame/run_time_error.h"

// The run-time error for a critical error.
ErrorCode critical_error_code(const platform::CriticalError& error);

[[noreturn]] void critical_error_handler(const platform::CriticalError& error);
