// The calls across the program's parts that no interface of their own
// names: the run time's calls up into the command logic, and the entries
// through which the platform reaches the run time.
#pragma once

#include "platform/compiler.h"
#include "platform/dos_services.h"

// The command logic, called by start-up once each.

// Gives the command logic's variables their start values.
void clear_command_state();

// The program's main routine, given the command tail: the bytes typed after
// the program name, ended by CR. Every path ends the program.
LAPDOZER_NO_RETURN void run_command(const uint8_t* command_tail);

// The entries that the platform calls: the program's start, and the
// handlers that its interrupt entries call (the fault and critical-error
// handlers on the vectors 00h, 04h and 24h). C linkage gives each one plain
// name, by which the DOS build's assembly calls it.
extern "C" {

LAPDOZER_NO_RETURN void start_program();

LAPDOZER_NO_RETURN void divide_fault_handler();
LAPDOZER_NO_RETURN void LAPDOZER_FRAMED overflow_trap_handler();

// Never returns to the system, except while it runs its own disk reset.
void critical_error_handler(const platform::CriticalError& error);

}
