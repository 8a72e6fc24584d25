// Runs the built program as a separate process, with its standard output
// sent to a real file, pipe or device.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Everything a descriptor gives until its end.
inline std::string read_all(int descriptor) {
    std::string bytes;
    char block[4096];
    ssize_t got;
    while ((got = read(descriptor, block, sizeof block)) > 0) bytes.append(block, static_cast<size_t>(got));
    return bytes;
}

// The one way the tests start a process. In the child, prepare puts its
// descriptors in place; then the program of the first argument runs, looked
// for on the PATH when the name has no slash, with the environment given as
// NAME=value entries, or the test's own without one. A program that cannot
// be run ends the child with status 127.
pid_t start_process(const std::vector<std::string>& arguments,
                    const std::optional<std::vector<std::string>>& environment = std::nullopt,
                    const std::function<void()>& prepare = {});

// Runs a command of the system, such as tmux, with the test's environment
// and gives what it wrote to standard output.
std::string command_output(const std::vector<std::string>& arguments);

struct Outcome {
    int status = -1;      // exit status, or -1 when a signal ended the run
    std::string output;   // what reached the file or pipe
    std::string errors;   // standard error
};

enum class OutputTo { file, pipe, closed_pipe, closed, dev_full, dev_null };

struct Invocation {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;  // the whole environment
    OutputTo output_to = OutputTo::file;
    bool unprivileged = false;  // run as nobody when the tests run as root
    std::vector<std::string> wrapper;  // a command that runs the program, such as strace
};

Outcome run_program(const Invocation& invocation);

// The program's command line and environment, as an invocation gives them.
std::vector<std::string> program_arguments(const Invocation& invocation);
std::vector<std::string> program_environment(const Invocation& invocation);

// A name for mkstemp or mkdtemp in the system's temporary folder, the one
// that TMPDIR names, else /tmp: the stem, then six letters to be filled in.
inline std::string temporary_template(const std::string& stem) {
    return (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
}

// A fresh folder below the system's temporary folder, removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    const std::string& path() const { return path_; }
    std::string state_file() const { return path_ + "/state/lapdozer/bios-data-area"; }

private:
    std::string path_;
};

std::string read_file(const std::string& path);

// The output with the address of each error report shown as SSSS:OOOO, since
// every build chooses its own.
std::string masked_error_address(std::string output);
void write_file(const std::string& path, const std::string& bytes);

// The host build run as a DOS run of LAPDOZER.COM: the command tail as its
// one argument, the environment's NAME=value entries, the BIOS bytes
// 0040:00C9 and 0040:00C8 starting at the hours and minutes given. Its
// output, and those bytes after the run as "HH MM".
struct HostRun {
    std::string output;
    std::string bios;
};
HostRun run_host_build(const std::string& tail, const std::vector<std::string>& environment, uint8_t hours,
                       uint8_t minutes);

// What the terminal and its user do during a run.
struct TerminalScript {
    std::string typed_ahead;  // keys waiting before the program starts
    std::string key = "k";    // the bytes of one key press, sent for the key prompt
    bool answers = true;      // whether the cursor-position request is answered
    std::chrono::microseconds answer_after{0};  // from the request
    std::string typed_in_wait;  // keys typed as soon as the request has come
    int signal = 0;           // sent to the program, 0 for none
    std::chrono::microseconds signal_after{0};  // from the program's start
    bool signal_from_request = false;           // or from the first request
};

// A new pseudo-terminal of 80 x 25, the controlling terminal of the program
// that it runs, with standard input and output on it: it answers the
// cursor-position request as at row 1, column 1, and sends a key for as long
// as the key prompt waits.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    const std::string& path() const { return path_; }
    // What the terminal received is the outcome's output; the status is -1
    // when a signal ended the program, whose number is then in signal.
    Outcome run(const Invocation& invocation, const TerminalScript& script = {});
    int signal = 0;
    // Whether the script's signal was sent between a request and its answer.
    bool signal_in_wait = false;
    // When the first cursor-position request came, from the program's start.
    std::chrono::microseconds request_after{-1};
    // Whether the terminal's modes are those it had before the run.
    bool modes_as_found() const;
    // The bytes that wait to be read from the terminal, as the shell would
    // read them next; they are taken.
    std::string input_left();

private:
    int master_ = -1;
    int terminal_ = -1;
    std::string path_;
    std::string modes_found_;
};
