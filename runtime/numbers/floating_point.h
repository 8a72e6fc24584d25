// The floating-point set-up: the choice of the arithmetic, the control word
// and the turning of arithmetic faults into run-time errors.
#pragma once

#include "platform/compiler.h"

// 8087 format: 64-bit precision, rounding to nearest, affine infinity;
// invalid operation, division by zero and overflow are faults; denormal
// operand, underflow and inexact result are masked.
const uint16_t START_CONTROL_WORD = 0x1332;

// The faults, as the 8087 flags them in its status word.
const uint16_t FAULT_INVALID_OPERATION = 0x0001;
const uint16_t FAULT_DIVISION_BY_ZERO = 0x0004;
const uint16_t FAULT_OVERFLOW = 0x0008;
const uint16_t ARITHMETIC_FAULTS = FAULT_INVALID_OPERATION | FAULT_DIVISION_BY_ZERO | FAULT_OVERFLOW;

// The faults of the three above that the status word flags and the control
// word does not mask.
inline uint16_t unmasked_faults(uint16_t status_word, uint16_t control_word) {
    return static_cast<uint16_t>(status_word & ~control_word & ARITHMETIC_FAULTS);
}

// Chooses the arithmetic once, before any other output of the program: an
// environment entry "NO87=" chooses software arithmetic and has its value,
// without leading blanks, written to standard output with CR LF; else the
// equipment word's coprocessor bit decides. environment is the process's
// environment block, or nullptr when it has none.
void setup_floating_point(const uint8_t LAPDOZER_FAR* environment);

// Empties the register stack, clears the fault flags and sets
// START_CONTROL_WORD; the mode stays.
void reset_floating_point();

// Puts back what the set-up changed.
void shutdown_floating_point();

// The fault handler: raises the run-time error of the first of the faults
// given (one or more of the three above) in the order invalid operation,
// division by zero, overflow.
LAPDOZER_NO_RETURN void raise_arithmetic_fault(uint16_t faults);
