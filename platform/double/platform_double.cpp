#include "platform/double/platform_double.h"

#include <csetjmp>

#include "platform/bios_data.h"
#include "runtime/frame/run_time_error.h"

namespace platform_double {

State state;

namespace {
std::jmp_buf program_end;
}

void reset() { state = State{}; }

void run_program() {
    state.ended = false;
    if (setjmp(program_end) == 0) start_program();
    state.ended = true;
}

bool run_step(const std::function<void()>& step) {
    state.ended = false;
    if (setjmp(program_end) == 0) step();
    else state.ended = true;
    return state.ended;
}

[[noreturn]] void end(uint8_t return_code) {
    state.return_code = return_code;
    std::longjmp(program_end, 1);
}

}  // namespace platform_double

using platform_double::state;

namespace platform {

SystemVersion get_system_version() { return state.version; }

const uint8_t* command_tail() { return reinterpret_cast<const uint8_t*>(state.command_tail.data()); }

const uint8_t* environment_block() {
    return state.has_environment ? state.environment.data() : nullptr;
}

uint16_t equipment_word() { return state.equipment_word; }

uint16_t device_information(uint8_t handle) {
    return handle == 1 ? state.output_information : state.input_information;
}

void write_standard_output(const uint8_t* bytes, uint16_t count) {
    state.output.append(reinterpret_cast<const char*>(bytes), count);
}

void direct_console_output(uint8_t byte) { state.output.push_back(static_cast<char>(byte)); }

uint8_t flush_and_read_key() {
    state.log.push_back("read key");
    if (state.keys.empty()) return 0;
    auto key = static_cast<uint8_t>(state.keys[0]);
    state.keys.erase(0, 1);
    return key;
}

void set_critical_error_handler(CriticalErrorHandler handler) { state.critical_handler = handler; }

void terminate_program(uint8_t return_code) {
    state.log.push_back("terminate");
    platform_double::end(return_code);
}

uint8_t read_bios_data_byte(uint16_t offset) {
    state.log.push_back("read " + std::to_string(offset));
    return state.bios_data[offset & 0xFF];
}

void write_bios_data_byte(uint16_t offset, uint8_t value) {
    state.log.push_back("write " + std::to_string(offset) + " " + std::to_string(value));
    state.bios_data[offset & 0xFF] = value;
}

}  // namespace platform
