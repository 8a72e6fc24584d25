// The key read of the error prompt on a terminal.
#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/host/terminal.h"

namespace {

// A key that sends several bytes (a cursor or function key, a character of
// several bytes) sends them together; the input is quiet this long after
// its last one.
constexpr int KEY_QUIET_MILLISECONDS = 10;

// Reads what the descriptor gives until it has been quiet for the key's
// time, so that no byte of the key is left for the program that reads the
// terminal next.
void read_rest_of_key(int descriptor) {
    for (;;) {
        pollfd waiting{descriptor, POLLIN, 0};
        int ready = poll(&waiting, 1, KEY_QUIET_MILLISECONDS);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (waiting.revents & POLLIN) == 0) return;
        uint8_t rest[64];
        ssize_t got = read(descriptor, rest, sizeof rest);
        if (got <= 0 && !(got < 0 && errno == EINTR)) return;
    }
}

}  // namespace

namespace host {

uint8_t read_key_without_echo() {
    // The handlers put the modes back when a signal ends or stops the wait.
    handle_terminal_signals();
    if (!change_terminal_modes(0, 1)) return 0;
    tcflush(0, TCIFLUSH);
    uint8_t key = 0;
    ssize_t got;
    do got = read(0, &key, 1);
    while (got < 0 && errno == EINTR);
    if (got == 1) read_rest_of_key(0);
    put_terminal_modes_back();
    return got == 1 ? key : 0;
}

}  // namespace host
