// Small wrappers around POSIX calls that the host files share.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "platform/host/host.h"

namespace host {

void write_all(int descriptor, const char* bytes, size_t count) {
    while (count != 0) {
        ssize_t written = write(descriptor, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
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
