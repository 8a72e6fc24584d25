// Run-time errors: the one way a run-time service reports a failure, and the
// normal end. Every part of the run time and the command logic calls these;
// the frame (runtime/frame/) defines them.
#pragma once

#include "platform/compiler.h"

// High byte: the class; low byte: the number. Class 0x00 holds the numbered
// errors, passed by a service as the bare number.
typedef uint16_t ErrorCode;

const ErrorCode ERROR_ILLEGAL_FUNCTION_CALL = 5;
const ErrorCode ERROR_OVERFLOW = 6;
const ErrorCode ERROR_DIVISION_BY_ZERO = 11;
const ErrorCode ERROR_TYPE_MISMATCH = 13;
const ErrorCode ERROR_OUT_OF_STRING_SPACE = 14;
const ErrorCode ERROR_DEVICE_TIMEOUT = 24;
const ErrorCode ERROR_DEVICE_FAULT = 25;
const ErrorCode ERROR_OUT_OF_PAPER = 27;
const ErrorCode ERROR_DEVICE_IO = 57;
const ErrorCode ERROR_DEVICE_UNAVAILABLE = 68;
const ErrorCode ERROR_PERMISSION_DENIED = 70;
const ErrorCode ERROR_DISK_NOT_READY = 71;
const ErrorCode ERROR_DISK_MEDIA = 72;
const ErrorCode ERROR_REQUIRES_DOS_2_10 = 0x9800;

// Prints the run-time error report and ends the program; never returns.
LAPDOZER_NO_RETURN void LAPDOZER_FRAMED raise_error(ErrorCode code);

// The normal end of the program, exit status 0.
LAPDOZER_NO_RETURN void LAPDOZER_FRAMED end_program();
