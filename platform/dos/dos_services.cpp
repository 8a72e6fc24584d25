// The DOS services of the DOS program.
#include "platform/dos_services.h"

#include "platform/dos/system_calls.h"

namespace {

constexpr uint16_t TAIL_OFFSET = 0x81;
constexpr uint16_t ENVIRONMENT_SEGMENT_OFFSET = 0x2C;
constexpr uint8_t CRITICAL_ERROR_VECTOR = 0x24;

// The environment block lies outside the program's segment, where the core's
// pointers can't reach, so it is copied in once. The system keeps a block to
// at most 32 KB.
constexpr uint16_t ENVIRONMENT_CAPACITY = 32768;
uint8_t environment_copy[ENVIRONMENT_CAPACITY];
bool environment_copied;

platform::CriticalErrorHandler critical_handler;

// Copies entries up to and including the empty one that ends the list; a
// block without that end within the capacity is ended where the copy stops.
void copy_environment(uint16_t segment) {
    uint16_t entry_start = 0;
    for (uint16_t at = 0; at < ENVIRONMENT_CAPACITY - 1; ++at) {
        uint8_t byte = dos::far_read_byte(segment, at);
        environment_copy[at] = byte;
        if (byte != 0) continue;
        if (at == entry_start) return;
        entry_start = static_cast<uint16_t>(at + 1);
    }
    environment_copy[entry_start] = 0;
}

}  // namespace

// Entered from the interrupt 24h entry, on the program's stack as it stood
// at the failing system call, with the program's segment registers back.
extern "C" [[noreturn]] void critical_error_entered(uint32_t error_code, uint32_t flags, uint32_t attribute) {
    platform::CriticalError error{static_cast<uint8_t>(error_code & 0xFF), (flags & 0x8000) == 0,
                                  static_cast<uint16_t>(attribute)};
    critical_handler(error);
    dos::terminate(0);  // a handler ends the run; should one come back, the run ends still
}

extern "C" void critical_error_entry();

namespace platform {

SystemVersion get_system_version() {
    uint16_t version = dos::get_version();
    return {static_cast<uint8_t>(version & 0xFF), static_cast<uint8_t>(version >> 8)};
}

// A .COM program shares its segment with the program segment prefix, so the
// tail's offset there is its address.
const uint8_t* command_tail() { return reinterpret_cast<const uint8_t*>(TAIL_OFFSET); }

const uint8_t* environment_block() {
    uint16_t segment = dos::far_read_word(dos::program_segment(), ENVIRONMENT_SEGMENT_OFFSET);
    if (segment == 0) return nullptr;
    if (!environment_copied) copy_environment(segment);
    environment_copied = true;
    return environment_copy;
}

uint16_t device_information(uint8_t handle) {
    uint16_t information = 0;
    return dos::get_device_information(handle, information) ? information : 0;
}

void write_standard_output(const uint8_t* bytes, uint16_t count) { dos::write_handle(1, bytes, count); }

void direct_console_output(uint8_t byte) {
    if (byte == 0xFF)
        dos::write_handle(1, &byte, 1);
    else
        dos::direct_console_output(byte);
}

uint8_t flush_and_read_key() { return dos::flush_and_read_key(); }

// The system puts vector 24h back from the program segment prefix when the
// program ends, so the old handler needs no saving here.
void set_critical_error_handler(CriticalErrorHandler handler) {
    critical_handler = handler;
    dos::set_vector(CRITICAL_ERROR_VECTOR, dos::near_offset(reinterpret_cast<const void*>(critical_error_entry)));
}

void terminate_program(uint8_t return_code) { dos::terminate(return_code); }

}  // namespace platform
