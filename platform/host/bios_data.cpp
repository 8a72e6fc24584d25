// The BIOS data area on a POSIX host: a 256-byte image of segment 0x0040 kept
// in a state file, byte N of the file being offset N of the segment.
#include "platform/bios_data.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_services.h"
#include "platform/host/host.h"

namespace {

enum class Access : uint8_t { none, missing, shared, exclusive };

Access access_held = Access::none;
int image = -1;
char* path;

// A failing state file is a failing device, told to the run time the way DOS
// tells it of a failing disk.
[[noreturn]] void fail(int error) {
    bool denied = error == EACCES || error == EPERM || error == EROFS;
    host::device_failure(denied ? platform::CRITICAL_WRITE_PROTECTED
                                : platform::CRITICAL_GENERAL_FAILURE);
}

const char* absolute_variable(const char* name) {
    const char* value = getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

// $XDG_STATE_HOME/lapdozer/bios-data-area, else under $HOME/.local/state.
const char* image_path() {
    if (path != nullptr) return path;
    const char* base = absolute_variable("XDG_STATE_HOME");
    const char* below = "/lapdozer/bios-data-area";
    if (base == nullptr) {
        base = absolute_variable("HOME");
        below = "/.local/state/lapdozer/bios-data-area";
    }
    if (base == nullptr) host::device_failure(platform::CRITICAL_UNKNOWN_UNIT);
    size_t base_length = strlen(base);
    size_t below_length = strlen(below);
    path = static_cast<char*>(host::allocate(base_length + below_length + 1));
    stpcpy(stpcpy(path, base), below);
    return path;
}

// Creates every missing folder above the file, each with mode 0700.
void make_folders(char* file) {
    for (char* slash = strchr(file + 1, '/'); slash != nullptr; slash = strchr(slash + 1, '/')) {
        *slash = 0;
        int made = mkdir(file, 0700);
        int error = errno;
        *slash = '/';
        if (made != 0 && error != EEXIST) fail(error);
    }
}

void lock(int operation) {
    while (flock(image, operation) != 0)
        if (errno != EINTR) fail(errno);
}

void close_image() {
    if (image >= 0) close(image);
    image = -1;
    access_held = Access::none;
}

void open_shared() {
    image = open(image_path(), O_RDONLY | O_CLOEXEC);
    if (image < 0) {
        if (errno != ENOENT) fail(errno);
        access_held = Access::missing;
        return;
    }
    lock(LOCK_SH);
    access_held = Access::shared;
}

void open_exclusive() {
    close_image();
    const char* file = image_path();
    image = open(file, O_RDWR | O_CLOEXEC);
    if (image < 0 && errno == ENOENT) {
        make_folders(path);
        image = open(file, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }
    if (image < 0) fail(errno);
    lock(LOCK_EX);
    access_held = Access::exclusive;
}

}  // namespace

namespace platform {

// A report reads under a shared lock and a set writes and reads back under an
// exclusive one; the lock lasts until the run ends, so that the two bytes of
// one run are never mixed with those of another.
uint8_t read_bios_data_byte(uint16_t offset) {
    if (access_held == Access::none) open_shared();
    if (access_held == Access::missing) return 0;
    uint8_t byte = 0;
    ssize_t got;
    do got = pread(image, &byte, 1, offset);
    while (got < 0 && errno == EINTR);
    if (got < 0) fail(errno);
    return got == 1 ? byte : 0;
}

void write_bios_data_byte(uint16_t offset, uint8_t value) {
    if (access_held != Access::exclusive) open_exclusive();
    ssize_t put;
    do put = pwrite(image, &value, 1, offset);
    while (put < 0 && errno == EINTR);
    if (put != 1) fail(put < 0 ? errno : EIO);
}

}  // namespace platform

namespace host {

void release_state() {
    if (image >= 0 && close(image) != 0 && access_held == Access::exclusive) {
        image = -1;
        fail(errno);
    }
    image = -1;
    access_held = Access::none;
}

}  // namespace host
