// The DOS services on a POSIX host.
#include "platform/dos_services.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/host/terminal.h"

namespace {

uint8_t* tail;
uint8_t* environment;
char** environment_strings_given;

// Standard output leaves in blocks; the bytes keep their order. A whole
// screen drawn in the terminal's glyphs fits, so that it leaves in one write.
uint8_t output_buffer[32768];
size_t output_used;
bool output_closed;
bool output_failed;
int output_descriptor = 1;

// Whether handles 0 and 1 are terminals, asked once at start, so that every
// part of the run goes by one answer.
bool handle_is_terminal[2];

// Direct console output other than the bell is the run-time error report.
// Once it has begun, a failing output cannot be reported once more.
bool report_begun;
constexpr uint8_t BELL = 0x07;

// A failing standard output is a failing device to the run time, as on DOS.
// Its report goes to the same output, so when that fails as well, or the
// output fails during or after a report, the run ends with status 1, naming
// the failure on standard error.
[[noreturn]] void fail_output(int error) {
    output_used = 0;
    if (!output_failed && !report_begun && host::critical_handler_installed()) {
        output_failed = true;
        host::device_failure(platform::CRITICAL_GENERAL_FAILURE);
    }
    host::end_with_failure("write error", error);
}

// The arguments joined by single blanks and ended by CR, as DOS hands over
// the text typed after the program name.
uint8_t* join_arguments(char* const* arguments) {
    size_t size = 1;
    for (char* const* argument = arguments; *argument != nullptr; ++argument)
        size += strlen(*argument) + 1;
    auto* block = static_cast<uint8_t*>(host::allocate(size));
    uint8_t* at = block;
    for (char* const* argument = arguments; *argument != nullptr; ++argument) {
        if (argument != arguments) *at++ = ' ';
        size_t length = strlen(*argument);
        memcpy(at, *argument, length);
        at += length;
    }
    *at = 0x0D;
    return block;
}

// The environment as a DOS environment block: NUL-ended entries, then an
// empty entry.
uint8_t* join_environment(char* const* strings) {
    size_t size = 1;
    for (char* const* entry = strings; *entry != nullptr; ++entry) size += strlen(*entry) + 1;
    auto* block = static_cast<uint8_t*>(host::allocate(size));
    uint8_t* at = block;
    for (char* const* entry = strings; *entry != nullptr; ++entry) {
        size_t length = strlen(*entry) + 1;
        memcpy(at, *entry, length);
        at += length;
    }
    *at = 0;
    return block;
}

}  // namespace

namespace host {

void start(char** arguments, char** environment_strings) {
    // A process that runs the program more than once (the fuzz target)
    // starts each run afresh.
    free(tail);
    free(environment);
    environment = nullptr;
    output_used = 0;
    output_failed = false;
    report_begun = false;
    // A closed standard output must fail as such, not hand its number to the
    // state file.
    output_closed = fcntl(1, F_GETFD) == -1;
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        if (fcntl(descriptor, F_GETFD) == -1) open("/dev/null", O_RDWR);
    signal_setup();
    for (int handle = 0; handle <= 1; ++handle) handle_is_terminal[handle] = isatty(handle) == 1;
    tail = join_arguments(arguments[0] != nullptr ? arguments + 1 : arguments);
    environment_strings_given = environment_strings;
}

// Sends what the buffer holds. A buffer that fills up is sent in the middle
// of the display's work, which goes on at once: the stops that wait for the
// display stay held.
void send_output() {
    size_t done = 0;
    if (output_closed && output_used != 0) fail_output(EBADF);
    if (output_used != 0) output_sending();
    while (done < output_used) {
        ssize_t written = host::write_some(output_descriptor, output_buffer + done, output_used - done);
        if (written < 0) fail_output(errno);
        done += static_cast<size_t>(written);
    }
    output_used = 0;
    output_flushed();
}

void flush_output() {
    send_output();
    release_stops();
}

void append_output(const uint8_t* bytes, size_t count) {
    // The stream and the report hand their bytes over one at a time.
    if (count == 1 && output_used < sizeof output_buffer) {
        output_buffer[output_used++] = *bytes;
        return;
    }
    if (count > sizeof output_buffer - output_used) send_output();
    for (size_t index = 0; index < count; ++index) {
        if (output_used == sizeof output_buffer) send_output();
        output_buffer[output_used++] = bytes[index];
    }
}

void set_output_descriptor(int descriptor) { output_descriptor = descriptor; }

bool output_is_terminal() { return handle_is_terminal[1]; }

void end_with_failure(const char* what, int error) {
    output_used = 0;
    put_terminal_back();
    const char* reason = strerror(error);
    write_all(2, "lapdozer: ", 10);
    write_all(2, what, strlen(what));
    write_all(2, ": ", 2);
    write_all(2, reason, strlen(reason));
    write_all(2, "\n", 1);
    _exit(1);
}

}  // namespace host

namespace platform {

SystemVersion get_system_version() { return {5, 0}; }

const uint8_t* command_tail() { return tail; }

const uint8_t* environment_block() {
    if (environment == nullptr && environment_strings_given != nullptr)
        environment = join_environment(environment_strings_given);
    return environment;
}

uint16_t device_information(uint8_t handle) {
    bool terminal = handle <= 1 && handle_is_terminal[handle];
    return terminal ? DEVICE_CHARACTER | DEVICE_CONSOLE_INPUT | DEVICE_CONSOLE_OUTPUT : 0;
}

void write_standard_output(const uint8_t* bytes, uint16_t count) { host::append_output(bytes, count); }

void direct_console_output(uint8_t byte) {
    if (byte != BELL) report_begun = true;
    host::before_direct_output(byte);
    host::append_output(&byte, 1);
}

uint8_t flush_and_read_key() {
    host::flush_output();
    return host::read_key_without_echo();
}

void terminate_program(uint8_t return_code) {
    host::end_display();
    host::flush_output();
    host::release_state();
    _exit(return_code);
}

}  // namespace platform
