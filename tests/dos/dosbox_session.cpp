/*
 * Prepares a temporary folder as drive C:, collects batch lines and mount commands, and runs them
 * all in a child DOSBox process. The add functions only copy files or queue text, so they take
 * effect only when called before run(), which writes the batch and the configuration. A run counts
 * as complete only when the end marker exists and the coprocessor's result matches byte for byte.
 * Results are then read back from the same folder.
 */
#include "tests/dos/dosbox_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

namespace {

constexpr auto TIME_LIMIT = std::chrono::seconds(120);
// Written after the batch returns, so its presence shows that the batch ran to its end.
const char* const END_MARK = "END.TXT";
const char* const X87_RESULT = "X87.BIN";
// 1/3 at 64-bit precision, rounded to nearest: the 80-bit value, low byte
// first, then the status word with the precision flag.
const std::string EXACT_THIRD("\xAB\xAA\xAA\xAA\xAA\xAA\xAA\xAA\xFD\x3F\x20\x00", 12);

// The casts matter where char is signed: byte AB would be negative and index before the digit
// string.
std::string hex_bytes(const std::string& bytes) {
    std::string hex;
    for (char byte : bytes) {
        hex += "0123456789ABCDEF"[static_cast<uint8_t>(byte) >> 4];
        hex += "0123456789ABCDEF"[static_cast<uint8_t>(byte) & 0xF];
    }
    return hex;
}

// Host file names may be case-sensitive, so copying in and reading back both use upper case:
// direct.TXT is looked up as DIRECT.TXT.
std::string upper_case(std::string name) {
    for (char& character : name)
        if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
    return name;
}

}  // namespace

std::string arithmetic_name(Arithmetic arithmetic) {
    return arithmetic == Arithmetic::coprocessor ? "coprocessor" : "software";
}

DosboxSession::DosboxSession(Arithmetic arithmetic, std::string machine) : machine_(std::move(machine)) {
    std::filesystem::create_directory(folder_.path() + "/c");
    // Every session first proves that DOSBox's coprocessor computes as a
    // real one does, which Debian's amd64 build does not: it rounds to 53
    // bits and sets no flag.
    add_program(LAPDOZER_DOS_TOOLS "/X87.COM");
    add_program(LAPDOZER_DOS_TOOLS "/SETTING.COM");
    // Queued in the constructor, so it runs before any line that a test adds.
    add_line(std::string("X87 ") + X87_RESULT);
    if (arithmetic == Arithmetic::software) add_line("SETTING no87");
}

void DosboxSession::add_program(const std::string& host_path) {
    std::filesystem::path source(host_path);
    std::filesystem::copy_file(source, folder_.path() + "/c/" + upper_case(source.filename().string()),
                               std::filesystem::copy_options::overwrite_existing);
}

// The image lies beside the c folder, not in it, so it doesn't show up on drive C:.
void DosboxSession::add_floppy(char drive, const std::string& image) {
    std::string path = folder_.path() + "/" + drive + ".img";
    write_file(path, image);
    mounts_ += std::string("imgmount ") + drive + " \"" + path + "\" -t floppy\n";
}

void DosboxSession::add_line(const std::string& line) { lines_.push_back(line); }

void DosboxSession::add_run(const std::string& program, const std::string& tail, const std::string& output) {
    std::string line = program;
    if (!tail.empty()) line += " ";
    for (char character : tail) {
        line += character;
        // The batch interpreter halves it again: 50% is written as 50%% and reaches the program as
        // 50%.
        if (character == '%') line += '%';
    }
    lines_.push_back(line + " >" + output);
}

// The configuration uses "call" so that control returns after RUN.BAT, then goes back to the root
// of C:, since the batch may have changed drive or directory and the marker is looked for there.
bool DosboxSession::run() {
    std::string batch = "@echo off\r\n";
    for (const std::string& line : lines_) batch += line + "\r\n";
    write_file(folder_.path() + "/c/RUN.BAT", batch);
    // Everything that could slow the session down or make a sound is off.
    write_file(folder_.path() + "/dosbox.conf",
               "[sdl]\noutput=surface\n"
               "[dosbox]\nmachine=" + machine_ + "\nmemsize=4\n"
               "[render]\nframeskip=10\n"
               "[cpu]\ncore=normal\ncputype=auto\ncycles=max\n"
               "[mixer]\nnosound=true\n"
               "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
               "[sblaster]\nsbtype=none\noplmode=none\n"
               "[gus]\ngus=false\n"
               "[midi]\nmpu401=none\nmididevice=none\n"
               "[joystick]\njoysticktype=none\n"
               "[serial]\nserial1=disabled\nserial2=disabled\nserial3=disabled\nserial4=disabled\n"
               "[dos]\nkeyboardlayout=none\n"
               "[autoexec]\n" +
               mounts_ +
               "mount c \"" + folder_.path() + "/c\"\n"
               "c:\n"
               "call RUN.BAT\n"
               "c:\n"
               "cd \\\n"
               "echo end>" + END_MARK + "\n"
               "exit\n");

    std::string log_path = folder_.path() + "/dosbox.log";
    pid_t child = start_process({LAPDOZER_DOSBOX, "-conf", folder_.path() + "/dosbox.conf", "-exit"}, std::nullopt, [&] {
        setenv("HOME", folder_.path().c_str(), 1);  // DOSBox keeps its own files there
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dup2(open("/dev/null", O_RDONLY), 0);
        dup2(open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        // Must follow the redirection of handle 1, so that errors land in the same log.
        dup2(1, 2);
    });
    auto deadline = std::chrono::steady_clock::now() + TIME_LIMIT;
    int status = 0;
    // Zero means the child is still running. Its exit status isn't examined; the files it left
    // decide.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Collects the killed child, so that no zombie remains and the log is final when read.
            waitpid(child, &status, 0);
            log_ = read_file(log_path) + "\n(DOSBox stopped after the time limit)";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    log_ = read_file(log_path);
    if (!std::filesystem::exists(folder_.path() + "/c/" + END_MARK)) return false;
    std::string third = file(X87_RESULT);
    // Rounding to 53 bits would give low bytes 00 A8 instead of AB AA, and a missing precision
    // flag would give 00 instead of 20 in the status word.
    if (third != EXACT_THIRD) {
        log_ += "\n" LAPDOZER_DOSBOX " is no exact x87: 1/3 at 64-bit precision gave " + hex_bytes(third) +
                " (80 bits, then the status word, low bytes first) instead of " + hex_bytes(EXACT_THIRD) +
                ". The DOS tests need Debian's i386 build of DOSBox: dpkg --add-architecture i386 && "
                "apt-get update && apt-get install dosbox:i386";
        return false;
    }
    return true;
}

std::string DosboxSession::file(const std::string& dos_name) const {
    return read_file(folder_.path() + "/c/" + upper_case(dos_name));
}
