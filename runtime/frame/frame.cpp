#include "command/standby_delay.h"
#include "platform/dos_services.h"
#include "runtime/console/console.h"
#include "runtime/console/screen.h"
#include "runtime/frame/critical_error.h"
#include "runtime/frame/message_table.h"
#include "runtime/frame/run_time_error.h"
#include "runtime/frame/string_area.h"
#include "runtime/numbers/floating_point.h"

namespace {

ErrorCode current_error_code;

void report_bytes(StringValue text) {
    for (uint16_t index = 0; index < text.length; ++index)
        platform::direct_console_output(text[index]);
}

void report_line_end() {
    platform::direct_console_output(0x0D);
    platform::direct_console_output(0x0A);
    if (!console.output_redirected) screen_follow_line_end();
}

[[noreturn]] void run_end_steps() {
    console_end();
    shutdown_floating_point();
    platform::terminate_program(0);
}

}  // namespace

void start_program() {
    command_tail_location = platform::command_tail();
    clear_command_state();
    setup_floating_point(platform::environment_block());
    current_error_code = 0;
    platform::set_critical_error_handler(critical_error_handler);
    console_start();
    prepare_string_area();
    run_command();
}

void end_program() {
    current_error_code = 0;
    run_end_steps();
}

void raise_error(ErrorCode code) {
    current_error_code = code;
    reset_floating_point();
    report_line_end();
    report_bytes(error_text(code));
    report_line_end();
    run_end_steps();
}
