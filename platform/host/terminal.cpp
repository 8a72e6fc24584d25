// Finding out about the terminal on standard output, once at start and only
// when there is one.
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/host/terminal.h"

namespace {

// How long the terminal may take to tell the cursor position. A terminal
// that answers does so at once; one that does not must not hold up the run.
constexpr int ANSWER_MILLISECONDS = 250;

// The terminal's modes as the program found them and as it set them, while
// it has them changed.
termios modes_found;
termios modes_wanted;
int modes_descriptor = -1;
volatile sig_atomic_t modes_changed;

// Sets the modes, again when a signal interrupts the call. Safe in a signal
// handler; errno tells a failure.
bool set_modes(const termios& modes) {
    int result;
    do result = tcsetattr(modes_descriptor, TCSANOW, &modes);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

void refuse_mode_change(int) {}

// Sets the modes for a signal handler, only while the program has the
// terminal. The shell may take it back between a test and the change, so
// the system decides: it refuses a change from the background with SIGTTOU,
// which is caught for the call, so that the change fails instead of
// stopping the program in the middle of its handler.
void set_modes_in_foreground(const termios& modes) {
    if (!host::in_foreground(modes_descriptor)) return;
    struct sigaction refusing {};
    struct sigaction found {};
    refusing.sa_handler = refuse_mode_change;
    sigemptyset(&refusing.sa_mask);
    sigaction(SIGTTOU, &refusing, &found);
    sigset_t refusal;
    sigset_t mask_found;
    sigemptyset(&refusal);
    sigaddset(&refusal, SIGTTOU);
    sigprocmask(SIG_UNBLOCK, &refusal, &mask_found);
    tcsetattr(modes_descriptor, TCSANOW, &modes);
    sigprocmask(SIG_SETMASK, &mask_found, nullptr);
    sigaction(SIGTTOU, &found, nullptr);
}

long milliseconds_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// The terminal's input: standard output's terminal opened once more, since
// standard input may be redirected.
int open_terminal_input() {
    const char* name = ttyname(1);
    return name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
}

// Standard output's terminal opened once more for writing, without
// blocking; -1 when it cannot be, or the name now stands for another device.
int open_terminal_writer() {
    const char* name = ttyname(1);
    if (name == nullptr) return -1;
    int writer = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened {};
    struct stat output {};
    if (writer >= 0 && (fstat(writer, &opened) != 0 || fstat(1, &output) != 0 || opened.st_rdev != output.st_rdev)) {
        close(writer);
        writer = -1;
    }
    return writer;
}

// The answer "ESC [ row ; column R", rows and columns from 1, taken a byte
// at a time so that what follows it stays for the shell. Any other byte came
// before it: a key typed while the program waited.
class PositionAnswer {
public:
    // Takes the next byte; true once the answer is whole.
    bool take(char byte) {
        if (byte == '\x1b') {
            other_bytes_ += taken_;
            taken_ = 1;
            index_ = 0;
            numbers_[0] = numbers_[1] = 0;
            return false;
        }
        bool expected = taken_ == 1 ? byte == '['
                        : byte >= '0' && byte <= '9' ? taken_ > 1 && numbers_[index_] < 10000
                        : byte == ';'               ? taken_ > 2 && index_ == 0
                        : byte == 'R'               ? index_ == 1 && numbers_[0] >= 1 && numbers_[1] >= 1
                                                    : false;
        if (!expected) {
            other_bytes_ += taken_ + 1;
            taken_ = 0;
            return false;
        }
        ++taken_;
        if (byte >= '0' && byte <= '9') numbers_[index_] = numbers_[index_] * 10 + (byte - '0');
        if (byte == ';') index_ = 1;
        if (byte != 'R') return false;
        taken_ = 0;
        return true;
    }
    int16_t row() const { return static_cast<int16_t>(numbers_[0] - 1); }
    int16_t column() const { return static_cast<int16_t>(numbers_[1] - 1); }
    // Bytes that were no part of the answer, or of one begun.
    size_t other_bytes() const { return other_bytes_ + taken_; }

private:
    size_t taken_ = 0;  // bytes of the answer begun, ESC included
    int index_ = 0;
    long numbers_[2] = {0, 0};
    size_t other_bytes_ = 0;
};

// Waiting keys that a read in the terminal's line editing would not show
// yet: the modes are changed first.
bool input_waiting(int input) {
    int waiting = 0;
    return ioctl(input, FIONREAD, &waiting) == 0 && waiting > 0;
}

// Whether a wrapper such as "sh -c" or a script runs the program as a job
// of a shell with job control: the process that started the program is in
// its process group, which is not the session's own. A Ctrl-Z stops such a
// wrapper, or a signal ends it, without waiting for the program, and the
// shell takes the terminal back at once, maybe before an answer of the
// terminal is in. In the session's own group (a script that a terminal
// emulator runs) no shell takes the terminal.
bool run_by_a_wrapper_in_a_job() { return getpgid(getppid()) == getpgrp() && getsid(0) != getpgrp(); }

// The cursor-position request, with the terminal's echo and line editing
// off while the answer comes. A stop or a signal that ends the program waits
// until the answer is in and the modes are back, so that the answer never
// reaches the shell. Keys typed ahead belong to the shell: with keys
// waiting, nothing is asked and nothing read.
bool ask_cursor_position(const char* request, int16_t& row, int16_t& column) {
    int input = open_terminal_input();
    if (input < 0) return false;
    sigset_t held;
    sigset_t mask_found;
    sigemptyset(&held);
    const int HELD[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGINT, SIGQUIT, SIGTERM, SIGHUP};
    for (int number : HELD) sigaddset(&held, number);
    sigprocmask(SIG_BLOCK, &held, &mask_found);
    bool found = false;
    // A program in the background would be stopped for changing the
    // terminal's modes; it goes without the answer.
    if (tcgetpgrp(input) == getpgrp() && host::change_terminal_modes(input, 0)) {
        if (!input_waiting(input)) {
            host::write_all(1, request, strlen(request));
            PositionAnswer answer;
            long deadline = milliseconds_now() + ANSWER_MILLISECONDS;
            while (!found) {
                long left = deadline - milliseconds_now();
                if (left <= 0) break;
                pollfd waiting{input, POLLIN, 0};
                int ready = poll(&waiting, 1, static_cast<int>(left));
                if (ready < 0 && errno == EINTR) continue;
                if (ready <= 0) break;
                char byte;
                ssize_t got = read(input, &byte, 1);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) break;
                found = answer.take(byte);
            }
            if (found) {
                row = answer.row();
                column = answer.column();
            }
            // Keys typed during the wait cannot be given back to the
            // terminal: the bell tells that they were taken.
            if (answer.other_bytes() != 0) host::write_all(1, "\a", 1);
        }
        host::put_terminal_modes_back();
    }
    close(input);
    sigprocmask(SIG_SETMASK, &mask_found, nullptr);
    return found;
}

}  // namespace

namespace host {

bool change_terminal_modes(int descriptor, unsigned char minimum) {
    if (tcgetattr(descriptor, &modes_found) != 0) return false;
    modes_wanted = modes_found;
    modes_wanted.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    modes_wanted.c_cc[VMIN] = minimum;
    modes_wanted.c_cc[VTIME] = 0;
    modes_descriptor = descriptor;
    // Set before the change: a signal during it must find the modes to put
    // back.
    modes_changed = 1;
    if (set_modes(modes_wanted)) return true;
    put_terminal_modes_back();
    return false;
}

// A terminal left without echo and line editing is no small matter: a
// failure to give the modes back ends the run, and the user is told.
void put_terminal_modes_back() {
    if (!modes_changed) return;
    if (!set_modes(modes_found)) end_with_failure("cannot restore the terminal", errno);
    modes_changed = 0;
}

void restore_terminal_modes() {
    if (modes_changed) set_modes_in_foreground(modes_found);
}

void reapply_terminal_modes() {
    if (modes_changed) set_modes_in_foreground(modes_wanted);
}

bool in_foreground(int descriptor) {
    pid_t group = tcgetpgrp(descriptor);
    return group < 0 || group == getpgrp();
}

// Falls back in stages: no terminal, then an unknown or dumb terminal, then
// a failed size query, then a terminal that does not tell its cursor.
void discover_terminal() {
    if (!output_is_terminal()) return;
    setlocale(LC_CTYPE, "");
    TerminalSetup setup{getenv("TERM"), 0, 0, -1, -1, nl_langinfo(CODESET), run_by_a_wrapper_in_a_job()};
    if (setup.terminal_type != nullptr && (setup.terminal_type[0] == 0 || !terminfo_load(setup.terminal_type)))
        setup.terminal_type = nullptr;
    winsize size{};
    if (ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_row != 0 && size.ws_col != 0) {
        setup.rows = size.ws_row;
        setup.columns = size.ws_col;
    } else if (setup.terminal_type != nullptr && terminfo_number("lines") > 0 && terminfo_number("cols") > 0) {
        setup.rows = static_cast<uint16_t>(terminfo_number("lines"));
        setup.columns = static_cast<uint16_t>(terminfo_number("cols"));
    } else {
        setup.rows = 25;
        setup.columns = 80;
    }
    handle_terminal_signals();
    set_terminal_writer(open_terminal_writer());
    const char* request = setup.terminal_type != nullptr ? terminfo_string("u7") : nullptr;
    // What was written before must stand on the terminal when it tells where
    // its cursor is.
    if (request != nullptr) flush_output();
    if (request != nullptr && terminfo_string("cup") != nullptr && !setup.wrapper_in_job &&
        !ask_cursor_position(request, setup.cursor_row, setup.cursor_column)) {
        setup.cursor_row = -1;
        setup.cursor_column = -1;
    }
    attach_terminal(setup);
}

}  // namespace host
