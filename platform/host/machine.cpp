// What stands in on a POSIX host for the parts of the PC and of DOS that a
// host does not have: the interrupt vector table, the interrupt controller's
// mask register, the low memory bytes and the break-checking setting. They
// hold what the run time puts there and give it back, nothing more.
#include <cstddef>
#include <cstdint>
#include <unistd.h>

#include "platform/bios_data.h"
#include "platform/dos_services.h"
#include "platform/host/host.h"
#include "platform/ports.h"
#include "runtime/frame/program_entries.h"

namespace {

using platform::Vector;

// The vector table, by the ledger's kinds, and the ledger: the value first
// found on each vector changed, and the order of the first changes. A vector
// is changed first once at most, so the order has room for every kind.
platform::InterruptVector vectors[Vector::count];
platform::InterruptVector found[Vector::count];
bool changed[Vector::count];
Vector::Kind change_order[Vector::count];
size_t changes;
uint8_t low_memory[0x600];
uint8_t mask_register;
uint8_t break_checking = 1;
uint16_t extended_error;

// The host's handler entries are named by their place in this segment.
constexpr uint16_t HANDLER_SEGMENT = 0xF000;

}  // namespace

namespace platform {

InterruptVector get_interrupt_vector(Vector::Kind kind) { return vectors[kind]; }

void set_interrupt_vector(Vector::Kind kind, InterruptVector vector) {
    // On DOS every byte of output is written at once; here it waits in a
    // buffer, which must meet the critical-error handler before the handler
    // goes.
    if (kind == Vector::critical_error && host::critical_handler_installed()) host::flush_output();
    if (!changed[kind]) {
        changed[kind] = true;
        found[kind] = vectors[kind];
        change_order[changes++] = kind;
    }
    vectors[kind] = vector;
}

void restore_interrupt_vector(Vector::Kind kind) {
    if (changed[kind]) set_interrupt_vector(kind, found[kind]);
}

void restore_interrupt_vectors() {
    for (size_t change = changes; change > 0; --change) restore_interrupt_vector(change_order[change - 1]);
}

InterruptVector handler_vector(RunTimeHandler::Kind handler) {
    return {static_cast<uint16_t>(static_cast<uint16_t>(handler) + 1), HANDLER_SEGMENT};
}

uint8_t get_break_checking() { return break_checking; }
void set_break_checking(uint8_t state) { break_checking = state; }

void shrink_memory_block() {}
void disk_reset() {}
uint16_t get_extended_error() { return extended_error; }

CodeAddress code_address(const void* point, const void* module_start) {
    auto distance = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(point) -
                                          reinterpret_cast<uintptr_t>(module_start));
    return {static_cast<uint16_t>(distance >> 16), static_cast<uint16_t>(distance & 0xFFFF)};
}

void terminate_old() {
    host::flush_output();
    _exit(0);
}

uint16_t read_low_memory_word(uint16_t offset) {
    return static_cast<uint16_t>(low_memory[offset % sizeof low_memory] |
                                 low_memory[(offset + 1) % sizeof low_memory] << 8);
}
void write_low_memory_word(uint16_t offset, uint16_t value) {
    low_memory[offset % sizeof low_memory] = static_cast<uint8_t>(value & 0xFF);
    low_memory[(offset + 1) % sizeof low_memory] = static_cast<uint8_t>(value >> 8);
}

uint8_t read_port(uint16_t port) { return port == INTERRUPT_MASK_PORT ? mask_register : 0xFF; }
void write_port(uint16_t port, uint8_t value) {
    if (port == INTERRUPT_MASK_PORT) mask_register = value;
}

uint16_t disable_interrupts() { return INTERRUPT_FLAG; }
void restore_interrupts(uint16_t) {}
void enable_interrupts() {}

}  // namespace platform

namespace host {

bool critical_handler_installed() {
    return vectors[Vector::critical_error] == platform::handler_vector(platform::RunTimeHandler::critical_error);
}

void device_failure(uint8_t critical_code, uint16_t extended) {
    extended_error = extended;
    platform::CriticalError error{critical_code, true, 0};
    if (critical_handler_installed()) critical_error_handler(error);
    static const char message[] = "lapdozer: device failure before start-up\n";
    write_all(2, message, sizeof message - 1);
    _exit(1);
}

}  // namespace host
