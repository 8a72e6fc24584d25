// Small wrappers around POSIX calls that the host files share.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

#include "platform/host/host.h"

namespace host {

ssize_t write_some(int descriptor, const void* bytes, size_t count) {
    for (;;) {
        ssize_t written = write(descriptor, bytes, count);
        if (written >= 0) return written;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd writable{descriptor, POLLOUT, 0};
            if (poll(&writable, 1, -1) < 0 && errno != EINTR) return -1;
        } else if (errno != EINTR) {
            return -1;
        }
    }
}

void write_all(int descriptor, const char* bytes, size_t count) {
    while (count != 0) {
        ssize_t written = write_some(descriptor, bytes, count);
        if (written < 0) return;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

void* allocate(size_t size) {
    void* block = malloc(size);
    if (block == nullptr) {
        static const char message[] = "lapdozer: out of memory\n";
        write_all(2, message, sizeof message - 1);
        _exit(1);
    }
    return block;
}

void signal_setup() {
    // A closed pipe, or a file grown to the size limit, is reported as a
    // write error, not by dying of SIGPIPE or SIGXFSZ.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

}  // namespace host
