// The DOS services on a POSIX host.
#include "platform/dos_services.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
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
constexpr size_t OUTPUT_ROOM = 32768;
uint8_t output_buffer[OUTPUT_ROOM + host::CLOSING_ROOM];
size_t output_used;
// Where each sequence of the buffer starts: a stop takes effect in a write
// only there, so that the terminal is never left in the middle of one.
uint8_t sequence_starts[(OUTPUT_ROOM + host::CLOSING_ROOM) / 8 + 1];
int terminal_writer = -1;

void mark_sequence_start() {
    sequence_starts[output_used / 8] = static_cast<uint8_t>(sequence_starts[output_used / 8] | 1 << output_used % 8);
}
bool sequence_starts_at(size_t offset) { return (sequence_starts[offset / 8] >> offset % 8 & 1) != 0; }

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

// A stop, and the continue after it, wait while a write is under way, so
// that the signals' sequences never land inside one of the buffer's. In a
// write to the terminal, which never blocks, the signals that end the
// program wait too, and come only where the write waits for the terminal or
// for the foreground, with what has been sent known; a write that may block
// can be ended at any time. The mask found is given back.
sigset_t hold_signals_while_writing(bool to_terminal) {
    sigset_t held;
    sigset_t mask_found;
    sigemptyset(&held);
    sigaddset(&held, SIGTSTP);
    sigaddset(&held, SIGCONT);
    const int ENDING[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    if (to_terminal)
        for (int number : ENDING) sigaddset(&held, number);
    sigprocmask(SIG_BLOCK, &held, &mask_found);
    return mask_found;
}

// The mask while a write waits for the terminal inside a sequence: a signal
// that ends the program may come, a stop waits.
sigset_t stops_held_in(const sigset_t& mask_found) {
    sigset_t waiting = mask_found;
    sigaddset(&waiting, SIGTSTP);
    sigaddset(&waiting, SIGCONT);
    return waiting;
}

// The rest of the sequence that a write waiting for the terminal has cut,
// while it waits: a signal that ends the program sends it before it puts
// the terminal back, so that the terminal never takes the undo as part of
// a sequence, or a character's bytes as another.
const uint8_t* volatile rest_in_flight;
volatile size_t rest_in_flight_length;

size_t next_sequence_start(size_t offset) {
    while (offset < output_used && !sequence_starts_at(offset)) ++offset;
    return offset;
}

// Between two sequences, a stop that came during the write takes effect,
// unless the display holds the stops itself.
void let_stops_act(const sigset_t& mask_found) {
    sigset_t pending;
    sigpending(&pending);
    if (!sigismember(&pending, SIGTSTP) && !sigismember(&pending, SIGCONT)) return;
    sigset_t writing;
    sigprocmask(SIG_SETMASK, &mask_found, &writing);
    sigprocmask(SIG_SETMASK, &writing, nullptr);
}

// Screen control goes to the terminal only while the program is in its
// foreground. In the background the program stops, as a job does that
// writes to a terminal set to stop it, until the shell gives it the
// terminal again; where nothing stops it (no shell with job control, or
// SIGTTOU ignored), it writes all the same. Text is written as any job in
// the background writes it.
void wait_for_foreground() {
    while (output_holds_screen_control() && !in_foreground(1)) {
        int continued_before = times_continued();
        sigset_t continuing;
        sigset_t mask_found;
        sigemptyset(&continuing);
        const int LET_THROUGH[] = {SIGCONT, SIGINT, SIGTERM, SIGHUP, SIGQUIT};
        for (int number : LET_THROUGH) sigaddset(&continuing, number);
        sigprocmask(SIG_UNBLOCK, &continuing, &mask_found);
        raise(SIGTTOU);
        sigprocmask(SIG_SETMASK, &mask_found, nullptr);
        if (times_continued() == continued_before) return;
    }
}

// Sends what the buffer holds. A buffer that fills up is sent in the middle
// of the display's work, which goes on at once: the stops that wait for the
// display stay held.
void send_output() {
    if (output_closed && output_used != 0) fail_output(EBADF);
    if (output_used != 0) output_sending();
    bool to_terminal = output_descriptor == 1 && terminal_writer >= 0;
    int descriptor = to_terminal ? terminal_writer : output_descriptor;
    sigset_t mask_found = hold_signals_while_writing(to_terminal);
    sigset_t mid_sequence = stops_held_in(mask_found);
    size_t done = 0;
    while (done < output_used) {
        bool between_sequences = sequence_starts_at(done);
        if (between_sequences) let_stops_act(mask_found);
        if (between_sequences && to_terminal) wait_for_foreground();
        // A sequence that a full terminal cut is finished on its own, so
        // that a stop that came meanwhile takes effect at its end.
        size_t end = between_sequences ? output_used : next_sequence_start(done);
        ssize_t written = write(descriptor, output_buffer + done, end - done);
        if (written > 0) {
            done += static_cast<size_t>(written);
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A full terminal is waited for as cat waits; a stop meanwhile
            // takes effect, between two sequences.
            pollfd writable{descriptor, POLLOUT, 0};
            if (!between_sequences && to_terminal) {
                rest_in_flight = output_buffer + done;
                rest_in_flight_length = next_sequence_start(done) - done;
            }
            int ready = ppoll(&writable, 1, nullptr, between_sequences ? &mask_found : &mid_sequence);
            rest_in_flight_length = 0;
            if (ready < 0 && errno != EINTR) {
                int error = errno;
                sigprocmask(SIG_SETMASK, &mask_found, nullptr);
                fail_output(error);
            }
        } else if (written == 0 || errno != EINTR) {
            int error = written == 0 ? EIO : errno;
            sigprocmask(SIG_SETMASK, &mask_found, nullptr);
            fail_output(error);
        }
    }
    memset(sequence_starts, 0, output_used / 8 + 1);
    output_used = 0;
    output_flushed();
    sigprocmask(SIG_SETMASK, &mask_found, nullptr);
}

void flush_output() {
    draw_display();
    send_output();
    release_stops();
}

void append_output(const uint8_t* bytes, size_t count) {
    // The stream and the report hand their bytes over one at a time.
    if (count == 1 && output_used < OUTPUT_ROOM) {
        mark_sequence_start();
        output_buffer[output_used++] = *bytes;
        return;
    }
    if (count > OUTPUT_ROOM - output_used) send_output();
    for (size_t index = 0; index < count; ++index) {
        if (output_used == OUTPUT_ROOM) send_output();
        if (index == 0 || output_used == 0) mark_sequence_start();
        output_buffer[output_used++] = bytes[index];
    }
}

void finish_sequence_in_flight() {
    size_t length = rest_in_flight_length;
    rest_in_flight_length = 0;
    if (length != 0) write_all(1, reinterpret_cast<const char*>(rest_in_flight), length);
}

void append_closing(const char* bytes, size_t count) {
    if (count > CLOSING_ROOM || output_used > OUTPUT_ROOM) return;
    mark_sequence_start();
    memcpy(output_buffer + output_used, bytes, count);
    output_used += count;
}

void set_terminal_writer(int descriptor) {
    if (terminal_writer >= 0) close(terminal_writer);
    terminal_writer = descriptor;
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

void write_standard_output(const uint8_t* bytes, uint16_t count) {
    host::draw_display();
    host::append_output(bytes, count);
}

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
