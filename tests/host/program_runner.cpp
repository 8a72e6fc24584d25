/*
 * Runs the built program as a child process and gathers what it wrote and how it ended.
 * run_program does so over files and pipes, PseudoTerminal::run on a terminal whose other end it
 * plays: it types keys, answers cursor requests and sends a signal on time. Both turn an
 * Invocation into arguments and environment, let start_process fork and exec, and reap the child
 * before they return an Outcome. A PseudoTerminal outlives its runs, so modes and unread input
 * carry over and can be checked afterwards. run_host_build wraps run_program with a state file
 * seeded before and read back after.
 */
#include "tests/host/program_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

constexpr uid_t NOBODY = 65534;

// The build folder may lie where only its owner can enter, such as root's
// home, so nobody runs a copy of the program.
const std::string& program_for_nobody() {
    // Both statics are made on the first call and last until the tests exit. The folder comes
    // first because the copy is put into it.
    static const TemporaryFolder folder;
    static const std::string copy = [] {
        std::string path = folder.path() + "/lapdozer";
        std::filesystem::copy_file(LAPDOZER_BINARY, path);
        return path;
    }();
    return copy;
}

// The modes as raw bytes, so that two sets compare with one ==. The fields start at zero, so one
// that tcgetattr leaves alone reads the same each time.
std::string modes_of(int terminal) {
    termios modes{};
    tcgetattr(terminal, &modes);
    return std::string(reinterpret_cast<const char*>(&modes), sizeof modes);
}

// Whether the process waits in a read of its standard input: a key sent
// then is the one it reads, not one that it throws away before.
bool reads_its_input(pid_t process) {
    // The file gives the call's number and then its arguments in hex, so the second word is the
    // descriptor read from. For a process that is not blocked, or is gone, the words do not match
    // and the answer is false.
    std::ifstream file("/proc/" + std::to_string(process) + "/syscall");
    std::string number;
    std::string first;
    file >> number >> first;
    return number == std::to_string(SYS_read) && first == "0x0";
}

}  // namespace

// Without an environment the child inherits that of the tests; an empty list gives it none at all.
// prepare runs in the child alone, between fork and exec. The caller must wait for the process
// returned.
pid_t start_process(const std::vector<std::string>& arguments,
                    const std::optional<std::vector<std::string>>& environment,
                    const std::function<void()>& prepare) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> argument_text = arguments;
    // These pointers lead into argument_text, which must not change from here to the exec. The
    // null pointer ends the list, as exec demands.
    std::vector<char*> argument_list;
    for (std::string& argument : argument_text) argument_list.push_back(argument.data());
    argument_list.push_back(nullptr);
    std::vector<std::string> environment_text = environment.value_or(std::vector<std::string>{});
    std::vector<char*> environment_list;
    for (std::string& entry : environment_text) environment_list.push_back(entry.data());
    environment_list.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (prepare) prepare();
        // A name without a slash is looked up in the PATH of the tests, not in that of the
        // environment passed on.
        execvpe(argument_list[0], argument_list.data(), environment ? environment_list.data() : environ);
        // Reached only when exec failed. A plain exit would run the destructors of statics in the
        // child too, and so delete the folder that the parent still uses.
        _exit(127);
    }
    if (child < 0) throw std::runtime_error("no process");
    return child;
}

// Only standard output is caught; the exit status is collected to reap the child and then dropped.
std::string command_output(const std::vector<std::string>& arguments) {
    int output[2];
    // Both ends close at exec, but the copy that dup2 puts on descriptor 1 stays open.
    if (pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("no pipes");
    pid_t child = start_process(arguments, std::nullopt, [&] { dup2(output[1], 1); });
    // While the parent holds a write end, the pipe never reports end of file. Reading comes before
    // waiting, since a child that filled the pipe would otherwise block for good.
    close(output[1]);
    std::string bytes = read_all(output[0]);
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return bytes;
}

// A wrapper's words come first, so that it is what gets started: wrapper {a, b} and arguments {c}
// give a, b, the program, c. The copy for nobody matters only to root, as others have no rights to
// drop.
std::vector<std::string> program_arguments(const Invocation& invocation) {
    std::vector<std::string> arguments = invocation.wrapper;
    arguments.emplace_back(invocation.unprivileged && geteuid() == 0 ? program_for_nobody() : LAPDOZER_BINARY);
    arguments.insert(arguments.end(), invocation.arguments.begin(), invocation.arguments.end());
    return arguments;
}

std::vector<std::string> program_environment(const Invocation& invocation) {
    std::vector<std::string> environment;
    for (const auto& [name, value] : invocation.environment) environment.push_back(name + "=" + value);
    return environment;
}

Outcome run_program(const Invocation& invocation) {
    // mkstemp writes the final name into this string, which later serves to read the file and to
    // remove it.
    std::string output_name = temporary_template("lapdozer-output");
    int output_file = mkstemp(output_name.data());
    int output_pipe[2];
    int error_pipe[2];
    if (output_file < 0 || pipe(output_pipe) != 0 || pipe(error_pipe) != 0)
        throw std::runtime_error("no pipes");
    // Closed before the fork, so that no process holds a read end and the program's writes to the
    // pipe fail.
    if (invocation.output_to == OutputTo::closed_pipe) close(output_pipe[0]);

    pid_t child = start_process(program_arguments(invocation), program_environment(invocation), [&] {
        switch (invocation.output_to) {
        case OutputTo::file: dup2(output_file, 1); break;
        case OutputTo::pipe:
        case OutputTo::closed_pipe: dup2(output_pipe[1], 1); break;
        case OutputTo::closed: close(1); break;
        // Every write to /dev/full fails as if the disk were full.
        case OutputTo::dev_full: dup2(open("/dev/full", O_WRONLY), 1); break;
        case OutputTo::dev_null: dup2(open("/dev/null", O_WRONLY), 1); break;
        }
        dup2(error_pipe[1], 2);
        int null_input = open("/dev/null", O_RDONLY);
        dup2(null_input, 0);
        // The pipes and the output file were opened without close-on-exec, so the program would
        // inherit them. Descriptors 0 to 2 are set up by now and stay.
        for (int descriptor = 3; descriptor < 64; ++descriptor) close(descriptor);
        if (invocation.unprivileged && geteuid() == 0) {
            // The user goes last, because without root the groups can no longer be changed. If a
            // step fails the child ends with 126 rather than run the program with root's rights.
            if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(126);
        }
    });
    // The child has its own copies; these must go, or the reads below would wait for an end of
    // file that never comes.
    close(output_pipe[1]);
    close(error_pipe[1]);
    Outcome outcome;
    if (invocation.output_to != OutputTo::closed_pipe) outcome.output = read_all(output_pipe[0]);
    outcome.errors = read_all(error_pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after the child has ended, so that the file is whole. It replaces what the unused
    // pipe gave.
    if (invocation.output_to == OutputTo::file) outcome.output = read_file(output_name);
    // For closed_pipe this end was closed before the fork, and its number may since belong to
    // something else.
    if (invocation.output_to != OutputTo::closed_pipe) close(output_pipe[0]);
    close(error_pipe[0]);
    close(output_file);
    unlink(output_name.c_str());
    return outcome;
}

PseudoTerminal::PseudoTerminal() {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the tests. The other
    // end can be opened only after grantpt and unlockpt.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no terminal");
    path_ = ptsname(master_);
    // Held open for the object's whole life, so that modes and unread input survive the end of a
    // program and the master sees no hangup between runs.
    terminal_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize size{25, 80, 0, 0};
    if (terminal_ < 0 || ioctl(terminal_, TIOCSWINSZ, &size) != 0) throw std::runtime_error("no terminal");
    modes_found_ = modes_of(terminal_);
}

PseudoTerminal::~PseudoTerminal() {
    close(terminal_);
    close(master_);
}

bool PseudoTerminal::modes_as_found() const { return modes_of(terminal_) == modes_found_; }

// Takes the unread input out of the terminal, so a second call returns only what came since.
std::string PseudoTerminal::input_left() {
    termios modes{};
    tcgetattr(terminal_, &modes);
    termios raw = modes;
    // Out of line editing, a line begun is there to be read.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With both at zero, read returns at once with nothing when the input is empty, which ends the
    // loop below.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(terminal_, TCSANOW, &raw);
    std::string left;
    char block[4096];
    for (ssize_t got; (got = read(terminal_, block, sizeof block)) > 0;) left.append(block, static_cast<size_t>(got));
    // Put back so that modes_as_found still judges what the program left, not this change.
    tcsetattr(terminal_, TCSANOW, &modes);
    return left;
}

Outcome PseudoTerminal::run(const Invocation& invocation, const TerminalScript& script) {
    using std::chrono::steady_clock;
    int error_pipe[2];
    if (pipe2(error_pipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipes");
    // Keys sent for an earlier run that ended before it read them go.
    tcflush(terminal_, TCIFLUSH);
    if (!script.typed_ahead.empty() &&
        write(master_, script.typed_ahead.data(), script.typed_ahead.size()) !=
            static_cast<ssize_t>(script.typed_ahead.size()))
        throw std::runtime_error("keys not typed");
    // The kernel hands typed keys on to the terminal's input a moment after
    // they are typed; keys typed ahead are there when the program starts.
    if (!script.typed_ahead.empty()) {
        // While the terminal edits lines, input counts as readable only once a line is finished,
        // so keys typed ahead need a line end then.
        pollfd typed{terminal_, POLLIN, 0};
        if (poll(&typed, 1, 2000) != 1) throw std::runtime_error("keys typed ahead never reached the terminal");
    }
    pid_t child = start_process(program_arguments(invocation), program_environment(invocation), [&] {
        // Only the leader of a session without a terminal can take one as its controlling
        // terminal, so setsid must come before TIOCSCTTY.
        setsid();
        int terminal = open(path_.c_str(), O_RDWR);
        ioctl(terminal, TIOCSCTTY, 0);
        dup2(terminal, 0);
        dup2(terminal, 1);
        dup2(error_pipe[1], 2);
    });
    steady_clock::time_point started = steady_clock::now();
    signal_in_wait = false;
    // Below zero means that no request has been seen yet in this run.
    request_after = std::chrono::microseconds{-1};
    close(error_pipe[1]);
    const std::string request = "\x1b[6n";
    const std::string prompt = "Hit any key to return to system";
    Outcome outcome;
    // The search resumes behind the last request found, so each counts once, and one split across
    // two reads is found when its rest arrives.
    size_t asked_up_to = 0;
    // Every answer has the same delay, so the order of the requests is also the order of the due
    // times and the front is the earliest.
    std::vector<steady_clock::time_point> answers_due;
    // Signal 0 stands for none, which counts as already sent.
    bool signalled = script.signal == 0;
    int status = 0;
    bool ended = false;
    // The key goes at most every 50 ms, until the program has read one.
    steady_clock::time_point key_sent{};
    while (!ended) {
        steady_clock::time_point now = steady_clock::now();
        // Short rounds, so that the end of the program is seen soon.
        steady_clock::time_point next = now + std::chrono::milliseconds(1);
        steady_clock::time_point signal_due = started + script.signal_after;
        // Counted from the first request, the signal has no due time until that request is seen.
        // With a request at 20 ms and signal_after of 5 ms, it is due 25 ms after the start.
        if (script.signal_from_request)
            signal_due = request_after.count() < 0 ? steady_clock::time_point::max()
                                                   : started + request_after + script.signal_after;
        if (!signalled) next = std::min(next, signal_due);
        for (steady_clock::time_point due : answers_due) next = std::min(next, due);
        // A due time already past would give a negative timeout, which ppoll refuses; it becomes
        // zero. A full round of 1 ms splits into 0 s and 1000000 ns.
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(next - now, steady_clock::duration{}));
        timespec timeout{static_cast<time_t>(wait.count() / 1000000000), static_cast<long>(wait.count() % 1000000000)};
        pollfd waiting{master_, POLLIN, 0};
        if (ppoll(&waiting, 1, &timeout, nullptr) > 0) {
            char block[4096];
            ssize_t got = read(master_, block, sizeof block);
            if (got > 0) outcome.output.append(block, static_cast<size_t>(got));
        }
        now = steady_clock::now();
        for (size_t asked; (asked = outcome.output.find(request, asked_up_to)) != std::string::npos;) {
            asked_up_to = asked + request.size();
            if (request_after.count() < 0)
                request_after = std::chrono::duration_cast<std::chrono::microseconds>(now - started);
            if (script.answers) answers_due.push_back(now + script.answer_after);
            if (!script.typed_in_wait.empty() &&
                write(master_, script.typed_in_wait.data(), script.typed_in_wait.size()) !=
                    static_cast<ssize_t>(script.typed_in_wait.size()))
                break;
        }
        // The first request may have come in this very round, after signal_due was worked out
        // above.
        if (script.signal_from_request && request_after.count() >= 0)
            signal_due = started + request_after + script.signal_after;
        if (!signalled && now >= signal_due) {
            kill(child, script.signal);
            signalled = true;
            // Noted before the answers below go out, so it tells whether the program was still
            // owed one when the signal was sent.
            signal_in_wait = !answers_due.empty();
        }
        // A terminal answers whether or not the program still waits.
        while (!answers_due.empty() && answers_due.front() <= now) {
            if (write(master_, "\x1b[1;1R", 6) != 6) break;
            answers_due.erase(answers_due.begin());
        }
        // Under a wrapper the child is the wrapper itself, whose system call says nothing about
        // the program, so the prompt alone must do.
        if (outcome.output.find(prompt) != std::string::npos && now - key_sent >= std::chrono::milliseconds(50) &&
            (!invocation.wrapper.empty() || reads_its_input(child))) {
            if (write(master_, script.key.data(), script.key.size()) != static_cast<ssize_t>(script.key.size())) break;
            key_sent = now;
        }
        // waitpid is not asked while an answer is owed, so a late answer is still typed after the
        // program has ended and stays behind as input. It reaps the child, so it must not succeed
        // before the loop may end.
        ended = answers_due.empty() && waitpid(child, &status, WNOHANG) == child;
    }
    // Output written just before the end may still sit in the terminal; a zero timeout takes what
    // is there without waiting.
    for (pollfd left{master_, POLLIN, 0}; poll(&left, 1, 0) > 0;) {
        char block[4096];
        ssize_t got = read(master_, block, sizeof block);
        if (got <= 0) break;
        outcome.output.append(block, static_cast<size_t>(got));
    }
    outcome.errors = read_all(error_pipe[0]);
    close(error_pipe[0]);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

TemporaryFolder::TemporaryFolder() {
    std::string name = temporary_template("lapdozer-test");
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = name;
    // mkdtemp lets only the owner in, but a program run as nobody must enter and write here too.
    chmod(name.c_str(), 0777);
}

TemporaryFolder::~TemporaryFolder() {
    // Rights come back first, since a test may have taken them from a folder and rm could not
    // empty it then. The path stands in single quotes and so must not contain one.
    std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    if (system(command.c_str()) != 0) {
    }
}

// A file that cannot be opened reads as an empty string, with no error.
std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Replaces what the file held. The stream is a temporary, so the bytes are written out and the
// file closed before the return.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string masked_error_address(std::string output) {
    const std::string mark = " at address ";
    // Text of nine characters gives way to nine, so 1A2B:0042 becomes SSSS:OOOO and the rest keeps
    // its place. An address cut short by the end of the output stays as it is.
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1))
        if (output.size() >= at + mark.size() + 9) output.replace(at + mark.size(), 9, "SSSS:OOOO");
    return output;
}

HostRun run_host_build(const std::string& tail, const std::vector<std::string>& environment, uint8_t hours,
                       uint8_t minutes) {
    TemporaryFolder folder;
    mkdir((folder.path() + "/state").c_str(), 0700);
    mkdir((folder.path() + "/state/lapdozer").c_str(), 0700);
    std::string image(256, '\0');
    image[0xC9] = static_cast<char>(hours);
    image[0xC8] = static_cast<char>(minutes);
    write_file(folder.state_file(), image);

    Invocation invocation;
    // The tail is passed as a single argument, spaces and all.
    invocation.arguments = {tail};
    invocation.environment["XDG_STATE_HOME"] = folder.path() + "/state";
    for (const std::string& entry : environment) {
        // Split at the first '=', so A=b=c sets A to b=c. Each entry needs one, and an entry for
        // XDG_STATE_HOME would override the folder set above.
        size_t equals = entry.find('=');
        invocation.environment[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    HostRun host{run_program(invocation).output, ""};
    image = read_file(folder.state_file());
    char bios[8];
    // Hours come first: 1 hour and 30 minutes give "01 1E". The casts keep bytes from 0x80 up from
    // turning negative, and at() throws if the file came back too short.
    snprintf(bios, sizeof bios, "%02X %02X", static_cast<uint8_t>(image.at(0xC9)), static_cast<uint8_t>(image.at(0xC8)));
    host.bios = bios;
    return host;
}
