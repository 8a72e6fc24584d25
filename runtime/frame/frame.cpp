// Start-up, the end steps and the run-time error report: the frame around
// the command logic.
#include "platform/bios_data.h"
#include "platform/dos_services.h"
#include "platform/ports.h"
#include "runtime/clear_object.h"
#include "runtime/console/console.h"
#include "runtime/console/control_codes.h"
#include "runtime/console/screen.h"
#include "runtime/frame/error_location.h"
#include "runtime/frame/frame_state.h"
#include "runtime/frame/message_table.h"
#include "runtime/frame/program_entries.h"
#include "runtime/numbers/floating_point.h"
#include "runtime/run_time_error.h"
#include "runtime/string_area.h"

// Cleared by start_program, then filled with what the end steps put back. It also carries the
// error code from raise_error or end_program to run_end_steps.
FrameState frame_state;

namespace {

using platform::Vector;
const uint16_t SAVED_TICK_VECTOR = 0x0512;  // offset first, then segment
const uint8_t TIMER_INTERRUPT = 0x01;        // bit 0 of the mask register
const uint16_t FIRST_VERSION = 0x020A;       // 2.10
const char MODULE_NAME[] = "LAPDOZER";
const uint16_t PAUSE_ROUNDS = 200;
const uint16_t PAUSE_ITERATIONS = 1000;

void write_report_bytes(StringValue text) {
    for (const uint8_t* end = text.bytes + text.length; text.bytes != end; ++text.bytes)
        platform::direct_console_output(*text.bytes);
}

void write_report_text(uint16_t identifier) {
    bool found = false;
    write_report_bytes(message_text(identifier, found));
}

// Direct output bypasses the tracked cursor, so the row is advanced here. The report's text needs
// no tracking, since the line end sets the column to 1.
void write_report_line_end() {
    platform::direct_console_output(CR);
    platform::direct_console_output(LF);
    screen_follow_line_end();
}

// Four digits, the most significant first.
void write_hex_word(uint16_t value) {
    // The top four bits give the digit and the shift brings up the next four: 0x1A2F writes 1 and
    // leaves 0xA2F0, whose top digit 10 becomes 'A'.
    for (uint8_t count = 4; count != 0; --count) {
        uint8_t digit = static_cast<uint8_t>(value >> 12);
        value = static_cast<uint16_t>(value << 4);
        platform::direct_console_output(static_cast<uint8_t>(digit < 10 ? '0' + digit : 'A' + digit - 10));
    }
}

inline void store_tick_vector(platform::InterruptVector vector) {
    platform::write_low_memory_word(SAVED_TICK_VECTOR, vector.offset);
    platform::write_low_memory_word(SAVED_TICK_VECTOR + 2, vector.segment);
}

platform::InterruptVector stored_tick_vector() {
    platform::InterruptVector vector = {platform::read_low_memory_word(SAVED_TICK_VECTOR),
                                        platform::read_low_memory_word(SAVED_TICK_VECTOR + 2)};
    return vector;
}

void install_handlers() {
    uint16_t flags = platform::disable_interrupts();
    platform::set_interrupt_vector(Vector::divide_fault, platform::handler_vector(platform::RunTimeHandler::divide_fault));
    platform::set_interrupt_vector(Vector::overflow_trap,
                                   platform::handler_vector(platform::RunTimeHandler::overflow_trap));
    platform::set_interrupt_vector(Vector::critical_error,
                                   platform::handler_vector(platform::RunTimeHandler::critical_error));
    platform::restore_interrupts(flags);
}

inline void start_console() {
    console_start();
    platform::set_interrupt_vector(Vector::keyboard_copy, platform::get_interrupt_vector(Vector::keyboard));
    platform::set_interrupt_vector(Vector::timer_copy, platform::get_interrupt_vector(Vector::timer));
    store_tick_vector(platform::get_interrupt_vector(Vector::timer_tick));
}

inline void restore_timer_and_keyboard() {
    uint8_t mask = platform::read_port(platform::INTERRUPT_MASK_PORT);
    platform::write_port(platform::INTERRUPT_MASK_PORT, static_cast<uint8_t>(mask | TIMER_INTERRUPT));
    platform::disable_interrupts();
    platform::set_interrupt_vector(Vector::timer_tick, stored_tick_vector());
    platform::set_interrupt_vector(Vector::keyboard, platform::get_interrupt_vector(Vector::keyboard_copy));
    platform::restore_interrupt_vector(Vector::keyboard_copy);
    platform::restore_interrupt_vector(Vector::timer_copy);
    mask = platform::read_port(platform::INTERRUPT_MASK_PORT);
    platform::write_port(platform::INTERRUPT_MASK_PORT, static_cast<uint8_t>(mask & ~TIMER_INTERRUPT));
    platform::enable_interrupts();
}

void restore_handlers() {
    uint16_t flags = platform::disable_interrupts();
    platform::restore_interrupt_vector(Vector::divide_fault);
    platform::restore_interrupt_vector(Vector::overflow_trap);
    platform::restore_interrupt_vector(Vector::critical_error);
    platform::restore_interrupts(flags);
}

void pause() {
    for (uint16_t round = 0; round < PAUSE_ROUNDS; ++round) {
        // The volatile counter makes the compiler carry out all 200 times 1000 steps; how long
        // they take depends on the processor's speed.
        volatile uint16_t iteration = 0;
        while (iteration < PAUSE_ITERATIONS) iteration = static_cast<uint16_t>(iteration + 1);
    }
}

inline void prompt_for_key() {
    if (console.input_redirected || console.output_redirected) return;
    write_report_line_end();
    write_report_text(MESSAGE_KEY_PROMPT);
    pause();
    platform::flush_and_read_key();
    write_report_line_end();
}

LAPDOZER_NO_RETURN void run_end_steps() {
    if (frame_state.current_error_code < ERROR_REQUIRES_DOS_2_10) {
        if (frame_state.current_error_code != 0) prompt_for_key();
        console_end();
        restore_timer_and_keyboard();
        platform::set_break_checking(frame_state.break_checking);
        restore_handlers();
    }
    shutdown_floating_point();
    // The last vector step: every vector that the ledger still holds
    // changed (Ctrl-C's, and any that the steps above did not reach) gets
    // back the value first found on it, the last changed first.
    platform::restore_interrupt_vectors();
    platform::terminate_program(0);
}

LAPDOZER_NO_RETURN inline void report_error(ErrorLocation location) {
    ErrorCode code = frame_state.current_error_code;
    write_report_line_end();
    write_report_bytes(error_text(code));
    // Codes that share the high byte of the DOS version error get no module or address; that error
    // is raised before the command logic runs.
    if ((code >> 8) != (ERROR_REQUIRES_DOS_2_10 >> 8)) {
        write_report_text(MESSAGE_IN);
        write_report_text(MESSAGE_MODULE);
        write_report_bytes(literal(MODULE_NAME));
        write_report_text(MESSAGE_AT_ADDRESS);
        write_hex_word(location.segment);
        platform::direct_console_output(':');
        write_hex_word(location.offset);
    }
    write_report_line_end();
    run_end_steps();
}

}  // namespace

void start_program() {
    clear_object(frame_state);
    frame_state.version = platform::get_system_version();
    if (frame_state.version.major < 2) platform::terminate_old();
    platform::shrink_memory_block();
    frame_state.command_tail = platform::command_tail();
    frame_state.environment = platform::environment_block();
    clear_command_state();
    clear_procedure_frames();
    setup_floating_point(frame_state.environment);

    if ((static_cast<uint16_t>(frame_state.version.major) << 8 | frame_state.version.minor) < FIRST_VERSION)
        raise_error(ERROR_REQUIRES_DOS_2_10);
    install_handlers();
    start_console();
    frame_state.break_checking = platform::get_break_checking();
    platform::set_break_checking(0);
    prepare_string_area();
    run_command(frame_state.command_tail);
}

void end_program() {
    frame_state.current_error_code = 0;
    run_end_steps();
}

void raise_error(ErrorCode code) {
    // This call must stay in raise_error itself: error_location starts from its direct caller's
    // frame, and when the walk finds no procedure frame, the location falls back to the return
    // point of raise_error.
    ErrorLocation location = error_location();
    frame_state.current_error_code = code;
    // Prepares the string area again, so the report uses no string made before the error. For the
    // DOS version error this is the first preparation.
    prepare_string_area();
    reset_floating_point();
    report_error(location);
}
