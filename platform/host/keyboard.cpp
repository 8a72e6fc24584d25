// The key read of the error prompt on a terminal.
#include <cerrno>
#include <termios.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/host/terminal.h"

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
    put_terminal_modes_back();
    return got == 1 ? key : 0;
}

}  // namespace host
