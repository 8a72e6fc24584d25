// The operating-system services the run time relies on, in MS-DOS terms.
// Each build supplies one implementation: the POSIX host, the DOS program, or
// the in-memory double of the tests.
#pragma once

#include "platform/compiler.h"
#include "platform/interrupt_vectors.h"

namespace platform {

struct SystemVersion {
    uint8_t major;
    uint8_t minor;
};

// Function 30h.
SystemVersion get_system_version();

// The text typed after the program name, ended by a CR (0x0D) byte.
const uint8_t* command_tail();

// NAME=value entries, each ended by NUL, the list ended by an empty entry,
// where the system keeps them; nullptr when the process has no environment
// block.
const uint8_t LAPDOZER_FAR* environment_block();

// Function 44h subfunction 00h: the device-information word of a handle.
const uint16_t DEVICE_CHARACTER = 0x0080;
const uint16_t DEVICE_CONSOLE_INPUT = 0x0001;
const uint16_t DEVICE_CONSOLE_OUTPUT = 0x0002;
uint16_t device_information(uint8_t handle);

// Function 40h on handle 1. The result is not tested by the run time.
void write_standard_output(const uint8_t* bytes, uint16_t count);

// Function 06h, output form: one byte to standard output.
void direct_console_output(uint8_t byte);

// Function 0Ch with 07h: throw away waiting keys, then read one without echo.
uint8_t flush_and_read_key();

// What the system tells the critical-error handler (interrupt 24h) of a
// failing device.
struct CriticalError {
    uint8_t error_code;         // 00h write-protected, 01h unknown unit, ...
    bool disk;                  // the failing device is a disk
    uint16_t device_attribute;  // attribute word of the device header
};
const uint8_t CRITICAL_WRITE_PROTECTED = 0x00;
const uint8_t CRITICAL_UNKNOWN_UNIT = 0x01;
const uint8_t CRITICAL_NOT_READY = 0x02;
const uint8_t CRITICAL_UNKNOWN_MEDIA = 0x07;
const uint8_t CRITICAL_OUT_OF_PAPER = 0x09;
const uint8_t CRITICAL_WRITE_FAULT = 0x0A;
const uint8_t CRITICAL_GENERAL_FAILURE = 0x0C;

// Function 33h, subfunctions 00h and 01h. The setting is read once; a set
// to the setting in force makes no call.
uint8_t get_break_checking();
void set_break_checking(uint8_t state);

// Function 4Ah: shrinks the program's block to end 64 KB past the start of
// its data, or where it ends now if that is sooner; the result is not tested.
// The first change to the system of the start steps: the DOS build puts its
// Ctrl-C exit path in place with it.
void shrink_memory_block();

// Function 0Dh.
void disk_reset();

// Function 59h (version 3 or later): the extended error code.
uint16_t get_extended_error();

// A point in the program's code as a segment and an offset. On DOS these
// are the real ones; a flat build derives a stable pair from the point's
// distance to the start of the command logic's module.
struct CodeAddress {
    uint16_t segment;
    uint16_t offset;
};
CodeAddress code_address(const void* point, const void* module_start);

// Function 4Ch.
LAPDOZER_NO_RETURN void terminate_program(uint8_t return_code);

// Interrupt 20h, the way out below version 2.
LAPDOZER_NO_RETURN void terminate_old();

}  // namespace platform
