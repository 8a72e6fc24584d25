// What the host implementation of the platform shares between its files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace host {

// Called once from main, before the run time starts.
void start(char** arguments, char** environment);

// Sends what standard output holds, then lets a stop that was held meanwhile
// take effect; a failing output ends the run with status 1 and a line on
// standard error.
void flush_output();

// Whether standard output is a terminal, as asked once at start.
bool output_is_terminal();

// The run cannot go on: the terminal is put back as far as it can be, the
// failure is named on standard error ("lapdozer: what: reason") and the run
// ends with status 1.
[[noreturn]] void end_with_failure(const char* what, int error);

// Where standard output goes: descriptor 1 unless a test says otherwise.
void set_output_descriptor(int descriptor);

// One write, made again when a signal interrupts it and, on a descriptor that
// does not block, as soon as the descriptor can take bytes again, as cat
// does. Safe in a signal handler.
ssize_t write_some(int descriptor, const void* bytes, size_t count);

// Writes all bytes to a descriptor, giving up quietly on failure.
void write_all(int descriptor, const char* bytes, size_t count);

// Memory of the host layer itself; the run ends when there is none.
void* allocate(size_t size);

void signal_setup();

// Shows the terminal's cursor again and undoes what the display changed on
// the terminal, as far as it has been written. Safe in a signal handler.
void put_terminal_back();

// Throws away waiting keys, then reads one key from the terminal without
// echo; the terminal's mode is put back afterwards, also when a signal ends
// the wait.
uint8_t read_key_without_echo();

// Lets go of the state file before the process ends.
void release_state();

bool critical_handler_installed();

// A device of the host failed: hands a critical-error code to the handler
// that the run time installed, with the extended error that function 59h
// then gives.
[[noreturn]] void device_failure(uint8_t critical_code, uint16_t extended_error = 0);

}  // namespace host
