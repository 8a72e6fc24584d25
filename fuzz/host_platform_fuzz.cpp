// Fuzzes the host build whole, its platform layer included: each input is a
// state file, an NO87 value and a command line, and the program runs on them
// in this process, against a state folder of its own, with standard output
// in a memory file. Afterwards the state file holds what it held, or that
// with the pair of a set and nothing else changed, and the result line names
// what the file holds.
//
// An input: a byte of flags (bit 0 an environment with NO87, bit 1 a state
// file), two bytes of the file's length (little-endian, below 384), the
// file's bytes, then the NO87 value, then the arguments, each after a NUL.
//
//   build-fuzz/fuzz/host_platform_fuzz -max_len=600 corpus-folder fuzz/corpus/host_platform
#include <fcntl.h>
#include <setjmp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "runtime/frame/program_entries.h"
#include "runtime/run_time_error.h"

namespace {

constexpr size_t MOST_FILE_LENGTH = 384;
constexpr size_t MINUTES = 0xC8;
constexpr size_t HOURS = 0xC9;

// The program ends with _exit. The fuzz target's own _exit stands in for the
// C library's, which is linked dynamically, and during a run comes back here.
jmp_buf run_ended;
bool running;
int exit_status;

std::string state_folder;
std::string state_file;

// The state folder goes when the fuzzer ends its run.
void remove_state_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(state_folder, ignored);
}

void check(bool condition) {
    if (!condition) abort();
}

std::string read_all(int descriptor) {
    std::string bytes;
    char block[4096];
    ssize_t got;
    for (off_t at = 0; (got = pread(descriptor, block, sizeof block, at)) > 0; at += got)
        bytes.append(block, static_cast<size_t>(got));
    return bytes;
}

void write_state(const std::string& bytes) {
    int file = open(state_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    check(file >= 0 && write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    close(file);
}

// The pair that a result line names, from the words that come before it.
bool named_pair(const std::string& output, const char* words, int& hours, int& minutes) {
    size_t at = output.find(words);
    return at != std::string::npos &&
           sscanf(output.c_str() + at + std::string(words).size(), "%d hour(s), %d minute(s).", &hours,
                  &minutes) == 2;
}

uint8_t byte_at(const std::string& image, size_t offset) {
    return offset < image.size() ? static_cast<uint8_t>(image[offset]) : 0;
}

void start_once() {
    static bool started;
    if (started) return;
    started = true;
    state_folder = (std::filesystem::temp_directory_path() / "lapdozer-fuzz-XXXXXX").string();
    check(mkdtemp(state_folder.data()) != nullptr);
    atexit(remove_state_folder);
    setenv("XDG_STATE_HOME", state_folder.c_str(), 1);
    check(mkdir((state_folder + "/lapdozer").c_str(), 0700) == 0);
    state_file = state_folder + "/lapdozer/bios-data-area";
    // Standard output is a memory file, so that the program never meets a
    // terminal and never waits for a key.
    int output = memfd_create("output", MFD_CLOEXEC);
    check(output >= 0 && dup2(output, 1) == 1);
    close(output);
}

}  // namespace

extern "C" void _exit(int status) {
    if (running) {
        running = false;
        exit_status = status;
        longjmp(run_ended, 1);
    }
    syscall(SYS_exit_group, status);
    __builtin_unreachable();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 2048) return -1;
    start_once();
    uint8_t flags = data[0];
    size_t length = (data[1] | static_cast<size_t>(data[2]) << 8) % MOST_FILE_LENGTH;
    const uint8_t* end = data + size;
    const uint8_t* at = data + 3;
    std::string before;
    if ((flags & 2) != 0) {
        size_t given = static_cast<size_t>(end - at) < length ? static_cast<size_t>(end - at) : length;
        before.assign(reinterpret_cast<const char*>(at), given);
        before.resize(length, '\0');
        at += given;
        write_state(before);
    } else {
        unlink(state_file.c_str());
    }
    std::vector<std::string> texts;
    for (const uint8_t* start = at; at <= end; ++at) {
        if (at == end || *at == 0) {
            texts.emplace_back(reinterpret_cast<const char*>(start), static_cast<size_t>(at - start));
            start = at + 1;
        }
    }
    std::string no87 = "NO87=" + texts[0];
    std::vector<char*> arguments{const_cast<char*>("lapdozer")};
    for (size_t index = 1; index < texts.size(); ++index) arguments.push_back(texts[index].data());
    arguments.push_back(nullptr);
    char* environment[] = {(flags & 1) != 0 ? no87.data() : nullptr, nullptr};

    check(ftruncate(1, 0) == 0 && lseek(1, 0, SEEK_SET) == 0);
    // A run that ends early may leave its state file open; it is closed
    // here, as the end of a process would.
    bool open_before[64];
    for (int descriptor = 0; descriptor < 64; ++descriptor) open_before[descriptor] = fcntl(descriptor, F_GETFD) != -1;
    running = true;
    if (setjmp(run_ended) == 0) {
        host::start(arguments.data(), environment);
        start_program();
    }
    check(!running && exit_status == 0);
    std::string output = read_all(1);
    for (int descriptor = 0; descriptor < 64; ++descriptor)
        if (!open_before[descriptor]) close(descriptor);

    // The NO87 value, without its leading blanks, comes first; the
    // command's output follows.
    size_t blanks = texts[0].find_first_not_of(' ');
    if ((flags & 1) != 0 && blanks != std::string::npos) {
        std::string value_line = texts[0].substr(blanks) + "\r\n";
        check(output.compare(0, value_line.size(), value_line) == 0);
        output.erase(0, value_line.size());
    }

    // A set changes the pair and nothing else, growing a shorter file just
    // enough to hold it; anything else leaves the file alone, a missing one
    // missing.
    bool existed = (flags & 2) != 0;
    std::string after;
    int file = open(state_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (file >= 0) {
        after = read_all(file);
        close(file);
    }
    int hours = 0;
    int minutes = 0;
    if (named_pair(output, "Delay time until standby, reset to ", hours, minutes)) {
        std::string stored = before;
        if (stored.size() < HOURS + 1) stored.resize(HOURS + 1, '\0');
        stored[HOURS] = static_cast<char>(hours);
        stored[MINUTES] = static_cast<char>(minutes);
        check(file >= 0 && after == stored);
    } else {
        check((file >= 0) == existed && after == before);
    }
    if (named_pair(output, "Delay time until standby, set at ", hours, minutes))
        check(hours == byte_at(before, HOURS) && minutes == byte_at(before, MINUTES));
    return 0;
}
