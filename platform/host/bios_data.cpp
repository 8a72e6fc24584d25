// The BIOS data area on a POSIX host: a 256-byte image of segment 0x0040 kept
// in a state file, byte N of the file being offset N of the segment.
//
// A run reads the image once, under a lock, and works on that copy. A set is
// stored all or nothing: the Tandy keeps the standby delay in two adjacent
// bytes, and the writes of a set wait until they make up that pair, then go
// to the file in one write of the bytes they touched. Both bytes lie in one
// page of the file and one sector of the disk, so the kernel stores them
// together or not at all, whether the process is killed or the machine stops.
// Writing a new file and renaming it over the old one would do the same, but
// would cost a sync of file and folder on every set, a lock on something other
// than the file, and the file's owner, mode and links.
//
// The first set makes the file and the folders above it that are missing. If
// it fails, it removes them again, so that the machine is as it was: only
// what the run made, and only while no other run has stored a pair in it.
// From the first thing it makes until the pair is stored or what it made is
// removed, the signals that end the program wait, so that a run ended by one
// has done either. SIGKILL cannot wait: it may leave the folders and a file
// that holds only zero bytes, which reads as a missing file.
#include "platform/bios_data.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_services.h"
#include "platform/host/host.h"

namespace {

constexpr size_t IMAGE_SIZE = 256;
constexpr size_t STANDBY_START = 0xC8;  // minutes, then hours
constexpr size_t STANDBY_END = 0xCA;

// Another run holds the file for a moment only; one that keeps it for seconds
// is stuck, and the run says so instead of waiting for ever. The wait polls,
// so that it needs no signal of its own beside those of the terminal.
constexpr time_t LOCK_WAIT_SECONDS = 5;
constexpr timespec LOCK_POLL_INTERVAL = {0, 10000000};  // 10 ms

// What DOS's function 59h gives for a region that another process has locked.
constexpr uint16_t EXTENDED_LOCK_VIOLATION = 0x21;

enum class Access : uint8_t { none, copied, exclusive };

Access access_held = Access::none;
int image_file = -1;
uint8_t image[IMAGE_SIZE];
uint8_t image_found[IMAGE_SIZE];
off_t length_found;  // of the file, as it was under the lock
size_t pending_start;
size_t pending_end;  // past the last byte written and not yet stored
char* path;
// What this run made: the file, and the folders from the one that ends at
// this slash of the path down to the file's own.
bool file_made;
char* first_folder_made;

// The signals that end the program, held while the run has made what it has
// not yet stored or removed; of them, those that were not blocked before.
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
bool ending_signals_held;
sigset_t ending_signals_to_release;

void hold_ending_signals() {
    if (ending_signals_held) return;
    sigset_t ending;
    sigset_t mask_found;
    sigemptyset(&ending);
    for (int number : ENDING_SIGNALS) sigaddset(&ending, number);
    sigprocmask(SIG_BLOCK, &ending, &mask_found);
    sigemptyset(&ending_signals_to_release);
    for (int number : ENDING_SIGNALS)
        if (!sigismember(&mask_found, number)) sigaddset(&ending_signals_to_release, number);
    ending_signals_held = true;
}

// A signal that came meanwhile takes effect here.
void release_ending_signals() {
    if (!ending_signals_held) return;
    ending_signals_held = false;
    sigprocmask(SIG_UNBLOCK, &ending_signals_to_release, nullptr);
}

// Removes what the run made, the file first, then its folders from the
// deepest up. The file goes while the run still holds its lock, so a run
// that waits for it finds it gone (see lock_image). A folder goes only while
// it is empty: one that another run has put its file in meanwhile stays.
// Whether the removal works changes nothing of the report, which names the
// failure of the set.
void remove_what_was_made() {
    if (file_made && length_found == 0) {
        unlink(path);
        // A file system that keeps a removed file while it is open (NFS) would
        // keep the folder from being empty.
        close(image_file);
        image_file = -1;
    }
    file_made = false;
    if (first_folder_made != nullptr) {
        for (char* slash = strrchr(path, '/'); slash >= first_folder_made; --slash) {
            if (*slash != '/') continue;
            *slash = 0;
            rmdir(path);
            *slash = '/';
        }
    }
    first_folder_made = nullptr;
    release_ending_signals();
}

// A failing state file is a failing device, told to the run time the way DOS
// tells it of a failing disk.
[[noreturn]] void fail_as(uint8_t critical_code, uint16_t extended_error = 0) {
    remove_what_was_made();
    host::device_failure(critical_code, extended_error);
}

[[noreturn]] void fail(int error) {
    bool denied = error == EACCES || error == EPERM || error == EROFS;
    fail_as(denied ? platform::CRITICAL_WRITE_PROTECTED : platform::CRITICAL_GENERAL_FAILURE);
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
        if (made == 0 && (first_folder_made == nullptr || slash < first_folder_made)) first_folder_made = slash;
        if (made != 0 && error != EEXIST) fail(error);
    }
}

// The file never takes descriptors 0 to 2: what the program writes to a
// standard descriptor that was closed must not land in the image.
int above_standard_descriptors(int descriptor) {
    if (descriptor < 0 || descriptor > 2) return descriptor;
    int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    int error = errno;
    close(descriptor);
    errno = error;
    return moved;
}

// How often a set makes the folders and the file again when they are gone
// before it can open the file: another run's first set that failed has
// removed what it made.
constexpr int MAKE_TRIES = 8;

// Opens without waiting, since a FIFO in the file's place would block the
// open, and then refuses anything but a regular file. On a regular file
// O_NONBLOCK changes no read, write or lock, so it stays set. A set makes
// what is missing; the file counts as made by this run only when the run's
// own exclusive open created it (a link to a missing file makes the file it
// names, which the run leaves alone).
void open_image(int mode) {
    const char* file = image_path();
    constexpr int OPENING = O_NONBLOCK | O_CLOEXEC;
    image_file = above_standard_descriptors(open(file, mode | OPENING));
    for (int tries = 0; image_file < 0 && errno == ENOENT && mode == O_RDWR && tries < MAKE_TRIES; ++tries) {
        hold_ending_signals();
        make_folders(path);
        image_file = above_standard_descriptors(open(file, O_RDWR | O_CREAT | O_EXCL | OPENING, 0600));
        file_made = image_file >= 0;
        if (image_file < 0 && errno == EEXIST)
            image_file = above_standard_descriptors(open(file, O_RDWR | O_CREAT | OPENING, 0600));
    }
    if (image_file < 0) {
        if (errno == ENOENT && mode == O_RDONLY) return;
        fail(errno);
    }
    // Nothing made after all: another run made the file meanwhile.
    if (!file_made && first_folder_made == nullptr) release_ending_signals();
    struct stat status {};
    if (fstat(image_file, &status) != 0) fail(errno);
    if (!S_ISREG(status.st_mode)) fail_as(platform::CRITICAL_GENERAL_FAILURE);
}

bool passed(const timespec& deadline) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec != deadline.tv_sec ? now.tv_sec > deadline.tv_sec : now.tv_nsec >= deadline.tv_nsec;
}

// Gives 0 when the lock is taken, else the reason it is not.
int try_lock(int operation) { return flock(image_file, operation | LOCK_NB) == 0 ? 0 : errno; }

// A lock that stays taken past the bound is a lock violation, as DOS reports
// a region that another process holds.
void lock(int operation) {
    int reason = try_lock(operation);
    if (reason == 0) return;
    // While the run waits, what it has drawn stands on the terminal, and a
    // stop takes effect at once. A run that has just made the file waits only
    // for another that opened it in between, and writes nothing while it
    // holds the signals: a write that blocks, or a failing output that ends
    // the run, would keep what it made.
    if (!ending_signals_held) host::flush_output();
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += LOCK_WAIT_SECONDS;
    do {
        if (reason != EWOULDBLOCK && reason != EINTR) fail(reason);
        if (passed(deadline)) fail_as(platform::CRITICAL_GENERAL_FAILURE, EXTENDED_LOCK_VIOLATION);
        nanosleep(&LOCK_POLL_INTERVAL, nullptr);
        reason = try_lock(operation);
    } while (reason != 0);
}

void close_image() {
    if (image_file >= 0) close(image_file);
    image_file = -1;
}

// Whether the file that the run has open is still the one at the path.
bool still_at_path(const struct stat& status) {
    struct stat named {};
    if (stat(path, &named) != 0) return false;
    return named.st_dev == status.st_dev && named.st_ino == status.st_ino;
}

// Opens the file and takes the lock, and gives the file's length under it. A
// run whose first set failed removes the file it made while it holds the
// lock, so a run that waited for that lock holds a file that is no longer
// there; it opens what stands at the path now, perhaps making it itself.
void lock_image(Access wanted) {
    for (;;) {
        open_image(wanted == Access::exclusive ? O_RDWR : O_RDONLY);
        if (image_file < 0) return;
        lock(wanted == Access::exclusive ? LOCK_EX : LOCK_SH);
        struct stat status {};
        if (fstat(image_file, &status) != 0) fail(errno);
        if (status.st_nlink != 0 || still_at_path(status)) {
            length_found = status.st_size;
            return;
        }
        close_image();
    }
}

// How often a read that gives no byte before the file's length is made
// again before the file counts as failing.
constexpr int EMPTY_READ_TRIES = 8;

// Reads the image under a lock: a shared one that ends with the reading, or
// the exclusive one of a set, which lasts until the set is stored. The
// file's length is the one it has under the lock; a read that stops short of
// it, as on a network or user-space file system, is made again for the rest.
void copy_image(Access wanted) {
    close_image();
    memset(image, 0, sizeof image);
    length_found = 0;
    file_made = false;
    first_folder_made = nullptr;
    lock_image(wanted);
    if (image_file >= 0) {
        size_t wanted_bytes = length_found < static_cast<off_t>(IMAGE_SIZE) ? static_cast<size_t>(length_found)
                                                                           : IMAGE_SIZE;
        size_t read_bytes = 0;
        int empty_reads = 0;
        while (read_bytes < wanted_bytes) {
            ssize_t got = pread(image_file, image + read_bytes, wanted_bytes - read_bytes,
                                static_cast<off_t>(read_bytes));
            if (got < 0 && errno != EINTR) fail(errno);
            if (got == 0 && ++empty_reads == EMPTY_READ_TRIES) fail(EIO);
            if (got > 0) read_bytes += static_cast<size_t>(got);
        }
    }
    memcpy(image_found, image, sizeof image);
    // After a report's reads the file has nothing left to tell.
    if (wanted != Access::exclusive) close_image();
    access_held = wanted;
}

// Undoes a store that the file took only in part: the bytes found go back,
// and so does the file's length as it was found. Whether that works changes
// nothing of the report, which names the first failure.
void put_back(size_t start, size_t stored, size_t end) {
    ssize_t put = 0;
    if (stored != 0) {
        do put = pwrite(image_file, image_found + start, stored, static_cast<off_t>(start));
        while (put < 0 && errno == EINTR);
    }
    if (put >= 0 && length_found < static_cast<off_t>(end)) ftruncate(image_file, length_found);
}

// Stores the written bytes in one write, then lets go of the file. Closing is
// part of the store: a file system that writes back late reports its failure
// there, and so it is a failure of the set, raised before the set's result is
// shown. A file that the run made is synced before that instead, so that a
// late failure comes while the run still holds the lock and can remove the
// file; the close that follows has nothing left to tell. The image copied
// stays what the set's read-back reads.
void store() {
    size_t start = pending_start;
    size_t end = pending_end;
    access_held = Access::copied;
    if (start < end) {
        // A file that ends before the bytes grows first, so that the write
        // lies inside it and cannot stop halfway at a limit of its size.
        int error = 0;
        if (length_found < static_cast<off_t>(end) && ftruncate(image_file, static_cast<off_t>(end)) != 0)
            error = errno;
        ssize_t put = 0;
        if (error == 0) {
            do put = pwrite(image_file, image + start, end - start, static_cast<off_t>(start));
            while (put < 0 && errno == EINTR);
            if (put < 0) error = errno;
            else if (static_cast<size_t>(put) != end - start) error = EIO;
        }
        if (error == 0 && file_made && fsync(image_file) != 0) error = errno;
        if (error != 0) {
            put_back(start, put > 0 ? static_cast<size_t>(put) : 0, end);
            pending_start = pending_end = 0;
            fail(error);
        }
    }
    pending_start = pending_end = 0;
    int closed = close(image_file);
    int error = errno;
    image_file = -1;
    if (closed != 0 && !file_made) fail(error);
    file_made = false;
    first_folder_made = nullptr;
    release_ending_signals();
}

}  // namespace

namespace platform {

uint8_t read_bios_data_byte(uint16_t offset) {
    if (access_held == Access::exclusive) store();
    if (access_held == Access::none) copy_image(Access::copied);
    return offset < IMAGE_SIZE ? image[offset] : 0;
}

void write_bios_data_byte(uint16_t offset, uint8_t value) {
    if (offset >= IMAGE_SIZE) return;
    if (access_held != Access::exclusive) copy_image(Access::exclusive);
    image[offset] = value;
    if (pending_start == pending_end) {
        pending_start = offset;
        pending_end = offset + 1U;
    } else {
        if (offset < pending_start) pending_start = offset;
        if (offset >= pending_end) pending_end = offset + 1U;
    }
    if (pending_start <= STANDBY_START && pending_end >= STANDBY_END) store();
}

}  // namespace platform

namespace host {

void release_state() {
    if (access_held == Access::exclusive) store();
    close_image();
    access_held = Access::none;
}

}  // namespace host
