// Run-time errors: the one way a run-time service reports a failure.
#pragma once

#include <cstdint>

// High byte: the class; low byte: the number. Class 0x00 holds the numbered
// errors, passed by a service as the bare number.
using ErrorCode = uint16_t;

inline constexpr ErrorCode ERROR_ILLEGAL_FUNCTION_CALL = 5;
inline constexpr ErrorCode ERROR_OVERFLOW = 6;
inline constexpr ErrorCode ERROR_DIVISION_BY_ZERO = 11;
inline constexpr ErrorCode ERROR_TYPE_MISMATCH = 13;
inline constexpr ErrorCode ERROR_OUT_OF_STRING_SPACE = 14;
inline constexpr ErrorCode ERROR_DEVICE_TIMEOUT = 24;
inline constexpr ErrorCode ERROR_DEVICE_FAULT = 25;
inline constexpr ErrorCode ERROR_OUT_OF_PAPER = 27;
inline constexpr ErrorCode ERROR_DEVICE_IO = 57;
inline constexpr ErrorCode ERROR_DEVICE_UNAVAILABLE = 68;
inline constexpr ErrorCode ERROR_PERMISSION_DENIED = 70;
inline constexpr ErrorCode ERROR_DISK_NOT_READY = 71;
inline constexpr ErrorCode ERROR_DISK_MEDIA = 72;
inline constexpr ErrorCode ERROR_REQUIRES_DOS_2_10 = 0x9800;

// Prints the run-time error report and ends the program; never returns.
[[noreturn]] void raise_error(ErrorCode code);

// The normal end of the program, exit status 0.
[[noreturn]] void end_program();

// The program's entry.
[[noreturn]] void start_program();
