// The interrupt vectors that the run time reads or changes, and the one
// record of its changes: each platform keeps a ledger of the vectors, which
// asks the system for a vector once, writes down the value first found on a
// vector the first time it changes, and gives every vector changed that
// value back at the end, the last changed first. The run time keeps no
// vector of its own.
#pragma once

#include "platform/compiler.h"

namespace platform {

// An interrupt vector as the vector table holds it.
struct InterruptVector {
    uint16_t offset;
    uint16_t segment;
};

inline bool operator==(InterruptVector left, InterruptVector right) {
    return left.offset == right.offset && left.segment == right.segment;
}

// Every vector that the run time touches, by its place in the ledger (the
// vector's number beside it). Only the timer's is never changed.
struct Vector {
    enum Kind {
        ctrl_c,            // 23h: the system's Ctrl-C exit
        nmi,               // 02h: the coprocessor's faults
        // 34h to 3Dh: the arithmetic instructions' entries, a place each,
        // so that every place in the ledger has its name.
        arithmetic_34,
        arithmetic_35,
        arithmetic_36,
        arithmetic_37,
        arithmetic_38,
        arithmetic_39,
        arithmetic_3a,
        arithmetic_3b,
        arithmetic_3c,
        arithmetic_3d,
        arithmetic_first = arithmetic_34,
        arithmetic_last = arithmetic_3d,
        divide_fault,      // 00h
        overflow_trap,     // 04h
        critical_error,    // 24h
        keyboard_copy,     // EFh
        timer_copy,        // F0h
        keyboard,          // 09h
        timer_tick,        // 1Ch
        timer,             // 08h
        count
    };
};

// The vector's number of each place, in the order of Vector's kinds.
extern const uint8_t VECTOR_NUMBERS[];

inline Vector::Kind next_vector(Vector::Kind kind) { return static_cast<Vector::Kind>(kind + 1); }

// The vector's value: the system is asked the first time, and the ledger
// answers after that (function 35h on DOS).
InterruptVector get_interrupt_vector(Vector::Kind kind);

// Sets the vector (function 25h on DOS); its first change writes down the
// value it replaces. A set to the value that the vector holds makes no call.
void set_interrupt_vector(Vector::Kind kind, InterruptVector vector);

// Gives the vector back the value first found on it, if it was changed.
void restore_interrupt_vector(Vector::Kind kind);

// Gives every vector changed the value first found on it, the last changed
// first.
void restore_interrupt_vectors();

// The entries through which the processor and the system reach the run
// time's handlers, as vectors of this build. arithmetic_entry returns at
// once. coprocessor_fault (the NMI) passes every NMI on to the vector that
// it was installed over. A Ctrl-C needs no entry of the coprocessor's: the
// platform's Ctrl-C exit puts the NMI back with every other vector.
struct RunTimeHandler {
    enum Kind {
        divide_fault,
        overflow_trap,
        critical_error,
        arithmetic_entry,
        coprocessor_fault,
    };
};
InterruptVector handler_vector(RunTimeHandler::Kind handler);

}  // namespace platform
