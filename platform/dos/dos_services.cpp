// The DOS services of the DOS program.
#include "platform/dos_services.h"

#include "platform/memory.h"

#include "platform/dos/system_calls.h"

// The assembly entries of the handlers, in the program's segment.
extern "C" void divide_fault_entry();
extern "C" void overflow_trap_entry();
extern "C" void critical_error_entry();
extern "C" void break_entry();
extern "C" void arithmetic_entry();
extern "C" void coprocessor_fault_entry();
// The memory set-up of the start-up module: the top of the stack, and the end
// of the memory that the system gave the program.
extern "C" uint8_t program_stack_top[];
extern "C" uint8_t* program_memory_end;
// Where break_entry goes on to: the system's Ctrl-C handler.
extern "C" platform::InterruptVector system_break_handler;

namespace {

const uint16_t BLOCK_END_OFFSET = 0x02;
const uint16_t ENVIRONMENT_SEGMENT_OFFSET = 0x2C;
const uint16_t TAIL_OFFSET = 0x81;
const uint16_t TAIL_END_OFFSET = 0xFF;
const uint8_t TAIL_END = 0x0D;
const uint16_t SEGMENT_PARAGRAPHS = 0x1000;
// The byte that function 06h takes for a read, written through function 40h.
const uint8_t DIRECT_INPUT_BYTE = 0xFF;


// Standard output that once took fewer bytes than it was given gets no more:
// the run goes on through its end steps with the failure told on standard
// error, and ends with return code 1.
const uint8_t STANDARD_OUTPUT = 1;
const uint8_t STANDARD_ERROR = 2;
bool output_failed;
const uint8_t WRITE_FAILED_RETURN_CODE = 1;

void write_error_text(const char* text) {
    const char* end = text;
    while (*end != 0) ++end;
    dos_write_handle(STANDARD_ERROR, reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(end - text));
}

// The errors that function 40h gives, by name.
inline const char* write_error_name(uint16_t error) {
    if (error == 0x05) return "access denied";
    if (error == 0x06) return "invalid handle";
    return "device error";
}

// Tells of the failure that function 40h gave in its answer.
void report_output_failure(uint32_t answer) {
    output_failed = true;
    write_error_text("LAPDOZER: write error: ");
    write_error_text(dos::write_failed(answer) ? write_error_name(static_cast<uint16_t>(answer)) : "disk full");
    write_error_text("\r\n");
}

void write_output(const uint8_t* bytes, uint16_t count) {
    if (output_failed) return;
    uint32_t answer = dos_write_handle(STANDARD_OUTPUT, bytes, count);
    if (answer != count) report_output_failure(answer);
}

// The break setting as the program found it, and the setting in force.
bool break_setting_taken;
uint8_t break_setting_found;
uint8_t break_setting_held;
bool breaking;

inline platform::InterruptVector vector_of(uint16_t segment, uint16_t offset) {
    platform::InterruptVector vector;
    vector.offset = offset;
    vector.segment = segment;
    return vector;
}

// The entries of the handlers, in the order of RunTimeHandler's kinds.
void (*const HANDLER_ENTRIES[])() = {
    divide_fault_entry, overflow_trap_entry,     critical_error_entry,
    arithmetic_entry,   coprocessor_fault_entry,
};
static_assert(sizeof HANDLER_ENTRIES / sizeof HANDLER_ENTRIES[0] == platform::RunTimeHandler::coprocessor_fault + 1,
              "an entry for every kind of handler");

inline platform::InterruptVector own_vector(void (*entry)()) {
    return vector_of(dos_program_segment(), dos::near_offset(reinterpret_cast<const void*>(entry)));
}

// Ctrl-C's vector is the first one that the ledger writes down, so undoing
// the ledger puts the system's own handler back, whatever the run time
// installs on it later.
void install_break_entry() {
    system_break_handler = platform::get_interrupt_vector(platform::Vector::ctrl_c);
    platform::set_interrupt_vector(platform::Vector::ctrl_c, own_vector(break_entry));
}

}  // namespace

// Runs inside the system's Ctrl-C call, before the system's own handler.
extern "C" void break_exit_steps() {
    if (breaking) return;
    breaking = true;
    platform::restore_interrupt_vectors();
    if (break_setting_taken) platform::set_break_checking(break_setting_found);
}

namespace platform {

SystemVersion get_system_version() {
    uint16_t version = dos_get_version();
    SystemVersion result;
    result.major = static_cast<uint8_t>(version & 0xFF);
    result.minor = static_cast<uint8_t>(version >> 8);
    return result;
}

// A .COM program shares its segment with the program segment prefix, so an
// offset there is an address. The system ends the tail with a CR at offset
// 0FFh at the latest; a tail that another program's EXEC handed over without
// one ends there too.
const uint8_t* command_tail() {
    *reinterpret_cast<uint8_t*>(TAIL_END_OFFSET) = TAIL_END;
    return reinterpret_cast<const uint8_t*>(TAIL_OFFSET);
}

// The environment block is read where the system keeps it, in a block of
// its own outside the program's segment, so it is whole whatever memory the
// program has.
const uint8_t LAPDOZER_FAR* environment_block() {
    uint16_t segment = *reinterpret_cast<const uint16_t*>(ENVIRONMENT_SEGMENT_OFFSET);
    if (segment == 0) return static_cast<const uint8_t LAPDOZER_FAR*>(nullptr);
    return dos::far_pointer<const uint8_t>(segment, 0);
}

uint16_t device_information(uint8_t handle) { return dos_get_device_information(handle); }

void write_standard_output(const uint8_t* bytes, uint16_t count) { write_output(bytes, count); }

void direct_console_output(uint8_t byte) {
    if (output_failed) return;
    if (byte == DIRECT_INPUT_BYTE)
        write_output(&DIRECT_INPUT_BYTE, 1);
    else
        dos_direct_console_output(byte);
}

uint8_t flush_and_read_key() { return dos_flush_and_read_key(); }

InterruptVector handler_vector(RunTimeHandler::Kind handler) { return own_vector(HANDLER_ENTRIES[handler]); }

uint8_t get_break_checking() {
    if (!break_setting_taken) {
        break_setting_found = dos_get_break_checking();
        break_setting_held = break_setting_found;
        break_setting_taken = true;
    }
    return break_setting_held;
}

void set_break_checking(uint8_t state) {
    if (get_break_checking() == state) return;
    break_setting_held = state;
    dos_set_break_checking(state);
}

// The program's data starts at its segment; the block's end is recorded in
// the program segment prefix. The shrink is the first change that the start
// steps make to the system, after the version test (version 1 has no
// function 35h), so the Ctrl-C path is put in place with it, ahead of every
// change that it undoes.
void shrink_memory_block() {
    uint16_t segment = dos_program_segment();
    uint16_t paragraphs = static_cast<uint16_t>(*reinterpret_cast<const uint16_t*>(BLOCK_END_OFFSET) - segment);
    if (paragraphs > SEGMENT_PARAGRAPHS) paragraphs = SEGMENT_PARAGRAPHS;
    dos_resize_memory_block(segment, paragraphs);
    install_break_entry();
}

void disk_reset() { dos_disk_reset(); }

uint16_t get_extended_error() { return dos_get_extended_error(); }

CodeAddress code_address(const void* point, const void*) {
    CodeAddress address;
    address.segment = dos_program_segment();
    address.offset = dos::near_offset(point);
    return address;
}

void terminate_program(uint8_t return_code) { dos_terminate(output_failed ? WRITE_FAILED_RETURN_CODE : return_code); }

void terminate_old() { dos_terminate_old(); }

MemoryArea string_area_memory() {
    MemoryArea area = {program_stack_top, static_cast<uint16_t>(program_memory_end - program_stack_top)};
    return area;
}

}  // namespace platform
