// The operating-system services the run time relies on, in MS-DOS terms.
// Each build supplies one implementation: the POSIX host, the DOS program, or
// the in-memory double of the tests.
#pragma once

#include <cstdint>

namespace platform {

struct SystemVersion {
    uint8_t major;
    uint8_t minor;
};

// Function 30h.
SystemVersion get_system_version();

// The text typed after the program name, ended by a CR (0x0D) byte.
const uint8_t* command_tail();

// NAME=value entries, each ended by NUL, the list ended by an empty entry;
// nullptr when the process has no environment block.
const uint8_t* environment_block();

// Function 44h subfunction 00h: the device-information word of a handle.
inline constexpr uint16_t DEVICE_CHARACTER = 0x0080;
inline constexpr uint16_t DEVICE_CONSOLE_INPUT = 0x0001;
inline constexpr uint16_t DEVICE_CONSOLE_OUTPUT = 0x0002;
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
inline constexpr uint8_t CRITICAL_WRITE_PROTECTED = 0x00;
inline constexpr uint8_t CRITICAL_UNKNOWN_UNIT = 0x01;
inline constexpr uint8_t CRITICAL_NOT_READY = 0x02;
inline constexpr uint8_t CRITICAL_UNKNOWN_MEDIA = 0x07;
inline constexpr uint8_t CRITICAL_OUT_OF_PAPER = 0x09;
inline constexpr uint8_t CRITICAL_WRITE_FAULT = 0x0A;
inline constexpr uint8_t CRITICAL_GENERAL_FAILURE = 0x0C;

// The handler never returns: it ends in a run-time error.
using CriticalErrorHandler = void (*)(const CriticalError&);
void set_critical_error_handler(CriticalErrorHandler handler);

// Function 4Ch.
[[noreturn]] void terminate_program(uint8_t return_code);

}  // namespace platform
