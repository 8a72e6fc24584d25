// The ledger of the interrupt vectors of the DOS program. Nothing but the
// program changes a vector while it runs, so each vector is asked of the
// system once (function 35h) and its value is known from then on: a set to
// the value that a vector holds makes no call. The first change of a vector
// writes down the value it replaced; the system's Ctrl-C exit, which ends the
// program without its end steps, undoes the changes through the same record.
#include "platform/interrupt_vectors.h"

#include "platform/dos/system_calls.h"

// Where the coprocessor's NMI entry goes on to: the vector it was installed
// over.
extern "C" platform::InterruptVector coprocessor_fault_passed_to;

namespace {

using platform::InterruptVector;
using platform::Vector;
using platform::VECTOR_NUMBERS;

// A vector's value once it is known, the value first found on it, and how
// the ledger has it: not asked for yet, known, changed from the value first
// found, or given that value back.
InterruptVector held[Vector::count];
InterruptVector found[Vector::count];
const uint8_t KNOWN = 1;
const uint8_t CHANGED = 2;
const uint8_t PUT_BACK = 3;
uint8_t standing[Vector::count];

// The vectors changed, in the order of their first change. A vector stands
// here once, so the record has room for every vector of the ledger.
Vector::Kind change_order[Vector::count];
uint8_t changes;
static_assert(sizeof change_order / sizeof change_order[0] == Vector::count, "room for every vector once");

void write_vector(Vector::Kind kind, const InterruptVector& vector) {
    held[kind] = vector;
    dos_set_vector(VECTOR_NUMBERS[kind], vector.segment, vector.offset);
}

inline void put_back(Vector::Kind kind) {
    if (standing[kind] != CHANGED) return;
    standing[kind] = PUT_BACK;
    write_vector(kind, found[kind]);
}

}  // namespace

namespace platform {

InterruptVector get_interrupt_vector(Vector::Kind kind) {
    if (standing[kind] == 0) {
        uint32_t handler = dos_get_vector(VECTOR_NUMBERS[kind]);
        held[kind].offset = static_cast<uint16_t>(handler);
        held[kind].segment = static_cast<uint16_t>(handler >> 16);
        standing[kind] = KNOWN;
    }
    return held[kind];
}

void set_interrupt_vector(Vector::Kind kind, InterruptVector vector) {
    InterruptVector replaced = get_interrupt_vector(kind);
    if (replaced == vector) return;
    if (standing[kind] == KNOWN) {
        found[kind] = replaced;
        change_order[changes++] = kind;
    }
    standing[kind] = CHANGED;
    // The coprocessor's NMI entry goes on to the vector it is installed
    // over; nothing but that entry is ever set on the NMI's vector.
    if (kind == Vector::nmi) coprocessor_fault_passed_to = replaced;
    write_vector(kind, vector);
}

void restore_interrupt_vector(Vector::Kind kind) { put_back(kind); }

void restore_interrupt_vectors() {
    for (uint8_t change = changes; change != 0; --change) put_back(change_order[change - 1]);
}

}  // namespace platform
