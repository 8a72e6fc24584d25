// The run time's fault and critical-error handlers; the platform's entries
// for the vectors 00h, 04h and 24h call them.
#pragma once

#include "platform/dos_services.h"
#include "runtime/frame/run_time_error.h"

LAPDOZER_NO_RETURN void divide_fault_handler();
LAPDOZER_NO_RETURN void LAPDOZER_FRAMED overflow_trap_handler();

// Never returns to the system, except while it runs its own disk reset.
void critical_error_handler(const platform::CriticalError& error);

// The run-time error for a critical error, with the extended error already
// taken into account by the caller.
ErrorCode critical_error_code(const platform::CriticalError& error);
