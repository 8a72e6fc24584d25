// The key read of the error prompt on a terminal.
#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

#include "platform/host/host.h"

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

termios found_mode;
volatile sig_atomic_t mode_changed;

// Puts the terminal back with async-signal-safe calls, then lets the signal
// end the program as it would have.
void end_on_signal(int number) {
    if (mode_changed) tcsetattr(0, TCSANOW, &found_mode);
    host::put_terminal_back();
    signal(number, SIG_DFL);
    raise(number);
}

}  // namespace

namespace host {

uint8_t read_key_without_echo() {
    if (tcgetattr(0, &found_mode) != 0) return 0;
    struct sigaction ending {};
    ending.sa_handler = end_on_signal;
    sigemptyset(&ending.sa_mask);
    struct sigaction previous[sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0]];
    for (size_t index = 0; index < sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0]; ++index)
        sigaction(ENDING_SIGNALS[index], &ending, &previous[index]);

    termios raw = found_mode;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    mode_changed = 1;
    tcsetattr(0, TCSANOW, &raw);
    tcflush(0, TCIFLUSH);
    uint8_t key = 0;
    ssize_t got;
    do got = read(0, &key, 1);
    while (got < 0 && errno == EINTR);
    tcsetattr(0, TCSANOW, &found_mode);
    mode_changed = 0;

    for (size_t index = 0; index < sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0]; ++index)
        sigaction(ENDING_SIGNALS[index], &previous[index], nullptr);
    return got == 1 ? key : 0;
}

}  // namespace host
