// The run time's fault and critical-error handlers, declared with the
// other entries of the platform in program_entries.h.
#pragma once

#include "platform/dos_services.h"
#include "runtime/frame/program_entries.h"
#include "runtime/run_time_error.h"

// The run-time error for a critical error, with the extended error already
// taken into account by the caller.
ErrorCode critical_error_code(const platform::CriticalError& error);
