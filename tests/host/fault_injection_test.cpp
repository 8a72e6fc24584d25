// The state file and standard output under faults: every system call that a
// run makes on the state file failed in turn and the process killed at each,
// odd files in the file's place, a lock held by another process, closed
// standard descriptors, and a full standard output that does not block.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/program_fixture.h"

namespace {

// What the file holds as the BIOS data area: a missing file and missing
// bytes read as 0.
std::string image_in(const std::string& file) {
    std::string bytes = read_file(file);
    if (bytes.size() < 256) bytes.resize(256, '\0');
    return bytes;
}

std::string zero_image(int hours, int minutes) {
    std::string image(256, '\0');
    image[0xC9] = static_cast<char>(hours);
    image[0xC8] = static_cast<char>(minutes);
    return image;
}

// The system calls of a trace, by name, counted.
std::map<std::string, int> calls_in(const std::string& trace) {
    std::map<std::string, int> calls;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        size_t open = line.find('(');
        if (line.empty() || line[0] == '+' || line[0] == '-' || open == std::string::npos) continue;
        ++calls[line.substr(0, open)];
    }
    return calls;
}

class Faults : public ProgramFixture {
protected:
    std::string trace_file() const { return folder.path() + "/trace"; }

    // strace, watching only the state file and its folders, so that what it
    // counts and fails are the calls on them and nothing of the start-up.
    Invocation traced(std::vector<std::string> arguments, const std::string& fault) const {
        Invocation call = invocation(std::move(arguments));
        call.wrapper = {STRACE_PROGRAM, "-o", trace_file(), "-P", state_home(), "-P", state_home() + "/lapdozer",
                        "-P", folder.state_file()};
        if (!fault.empty()) call.wrapper.insert(call.wrapper.end(), {"-e", "inject=" + fault});
        return call;
    }

    void remove_state() const {
        unlink(folder.state_file().c_str());
        rmdir((state_home() + "/lapdozer").c_str());
        rmdir(state_home().c_str());
    }
};

struct Scenario {
    const char* name;
    std::vector<std::string> arguments;
    bool seeded;  // the file holds the pattern with 7:17 before the run, else there is none
    std::string before;
    std::string after;
    std::string result;   // the output of a run that nothing disturbs
    std::string failure;  // the output when a call on the file fails
};

const Scenario SCENARIOS[] = {
    {"set over a file", {"3,33"}, true, patterned_image(7, 17), patterned_image(3, 33), reset_to(3, 33),
     report("Device I/O error")},
    {"set creating the file", {"3,33"}, false, zero_image(0, 0), zero_image(3, 33), reset_to(3, 33),
     report("Device I/O error")},
    {"report", {}, true, patterned_image(7, 17), patterned_image(7, 17), set_at(7, 17),
     "Delay time until standby, set at" + report("Device I/O error")},
};

const char* const FAULTS[] = {"error=EIO",      "error=ENOSPC",   "error=EDQUOT", "error=EFBIG",
                              "signal=SIGKILL", "signal=SIGTERM", "retval=0",     "retval=1"};

// As SQLite tests its input and output: each call on the state file fails in
// turn, with each error, a short count, or a kill. Afterwards the file holds
// the pair before or the pair after, and not one other byte or its length
// differs; a first set that fails leaves neither the file nor the folders it
// made. A failure is the device error of the run, raised before anything is
// shown; only the closing of a file that a report has read, or that a first
// set has made and synced, has nothing to tell, and a short read is read on.
TEST_F(Faults, EveryFailingCallLeavesTheOldPairOrTheNew) {
    for (const Scenario& scenario : SCENARIOS) {
        remove_state();
        if (scenario.seeded) seed(scenario.before);
        Outcome clean = run_program(traced(scenario.arguments, ""));
        ASSERT_EQ(clean.output, scenario.result) << scenario.name;
        std::map<std::string, int> calls = calls_in(read_file(trace_file()));
        ASSERT_TRUE(calls.count("close")) << scenario.name;
        for (const auto& [name, count] : calls) {
            for (int when = 1; when <= count; ++when) {
                for (std::string fault : FAULTS) {
                    bool killed = fault.starts_with("signal");
                    bool short_count = fault.starts_with("retval");
                    if (short_count && name != "pwrite64" && name != "pread64") continue;
                    if (fault == "retval=0" && name == "pwrite64") continue;
                    std::string where = std::string(scenario.name) + ", " + name + " call " +
                                        std::to_string(when) + ", " + fault;
                    remove_state();
                    if (scenario.seeded) seed(scenario.before);
                    Outcome outcome =
                        run_program(traced(scenario.arguments, name + ":" + fault + ":when=" + std::to_string(when)));
                    ASSERT_NE(read_file(trace_file()).find(killed ? "killed by" : "(INJECTED)"), std::string::npos)
                        << where;
                    std::string image = image_in(folder.state_file());
                    std::string file = read_file(folder.state_file());
                    EXPECT_LE(file.size(), 256u) << where;
                    if (scenario.seeded) {
                        EXPECT_EQ(file.size(), 256u) << where;
                    }
                    if (killed) {
                        EXPECT_EQ(outcome.status, -1) << where;
                        EXPECT_TRUE(image == scenario.before || image == scenario.after) << where;
                        continue;
                    }
                    bool read_on = short_count && name == "pread64";
                    bool stored = name == "close" || read_on;
                    bool closing_told_nothing = stored && (scenario.arguments.empty() || !scenario.seeded);
                    EXPECT_EQ(outcome.status, 0) << where;
                    EXPECT_EQ(masked_error_address(outcome.output),
                              closing_told_nothing || read_on ? scenario.result : scenario.failure)
                        << where;
                    EXPECT_EQ(outcome.errors, "") << where;
                    EXPECT_EQ(image, stored ? scenario.after : scenario.before) << where;
                    struct stat state {};
                    if (!scenario.seeded && !stored) {
                        EXPECT_NE(lstat(state_home().c_str(), &state), 0) << where << ": the state folder is left";
                    }
                }
            }
        }
    }
}

// A short read together with a failing write: what is put back is the file
// as it was, its length included, also when it is longer than an image.
TEST_F(Faults, ShortReadAndFailingWriteLeaveTheFileAsItWas) {
    const std::string longer = patterned_image(7, 17) + std::string(44, 'x');
    for (const std::string& before : {patterned_image(7, 17), patterned_image(7, 17).substr(0, 0xC9), longer}) {
        for (const char* short_read : {"retval=0", "retval=1"}) {
            std::string where = std::to_string(before.size()) + " bytes, " + short_read;
            remove_state();
            seed(before);
            Invocation call = traced({"3,33"}, std::string("pread64:") + short_read + ":when=1");
            call.wrapper.insert(call.wrapper.end(), {"-e", "inject=pwrite64:error=EIO:when=1"});
            Outcome outcome = run_program(call);
            EXPECT_EQ(masked_error_address(outcome.output), report("Device I/O error")) << where;
            EXPECT_EQ(read_file(folder.state_file()), before) << where;
        }
    }
    // Without the failing write, a file longer than an image keeps its length.
    remove_state();
    seed(longer);
    Outcome outcome = run_program(traced({"3,33"}, "pread64:retval=1:when=1"));
    EXPECT_EQ(outcome.output, reset_to(3, 33));
    EXPECT_EQ(read_file(folder.state_file()), patterned_image(3, 33) + std::string(44, 'x'));
}

// A real full file system: a small tmpfs of the run's own mount namespace,
// its data full, and every inode but the few that the run may take in use.
// With none free the first folder cannot be made, with one more the next,
// and so on, until with all the run needs only the write of the pair meets
// the full disk. Each first set fails as a device error and leaves the file
// system as it found it: no folder, no file, and the folders that were there
// before still there. With room for the data, the same set is stored.
const char* const FULL_DISK = R"(
set -u
disk=$1 listings=$2 present=$3 free_inodes=$4 data_full=$5
shift 5
mount -t tmpfs -o size=16k,nr_inodes=32,mode=0700 tmpfs "$disk" || exit 99
mkdir -p "$disk/$present"
if [ "$data_full" = 1 ]; then dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null; fi
taken=0
while true 2>/dev/null >"$disk/inode$taken"; do taken=$((taken + 1)); done
while [ "$free_inodes" -gt 0 ]; do
    free_inodes=$((free_inodes - 1))
    rm "$disk/inode$free_inodes"
done
list() { find "$disk" -printf '%y %m %s %P
' | sort >"$listings/$1"; }
list before
"$@"
status=$?
list after
exit $status
)";

TEST_F(Faults, FirstSetOnAFullFileSystemLeavesItAsItWas) {
    // A system may refuse a user namespace (a chroot, a container, a
    // sysctl); the strace faults above cover the same steps there.
    Invocation probe = invocation({});
    probe.environment["PATH"] = "/usr/sbin:/usr/bin:/sbin:/bin";
    probe.wrapper = {UNSHARE_PROGRAM, "--map-root-user", "--mount", "/bin/sh", "-c",
                     "mount -t tmpfs tmpfs \"$1\" || exit 99; exit 98", "sh", folder.path()};
    Outcome probed = run_program(probe);
    if (probed.status != 98) GTEST_SKIP() << "no tmpfs in a mount namespace of the test's own here: " << probed.errors;
    std::string disk = folder.path() + "/disk";
    ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
    // What stands before the run below the state folder's parent, and how
    // many folders and files the run must make.
    const std::pair<const char*, int> presents[] = {{".", 3}, {"state", 2}, {"state/lapdozer", 1}};
    for (const auto& [present, missing] : presents) {
        for (int free_inodes = 0; free_inodes <= missing; ++free_inodes) {
            for (bool data_full : {true, false}) {
                if (!data_full && free_inodes != missing) continue;
                std::string where = std::string(present) + ", " + std::to_string(free_inodes) + " inodes free" +
                                    (data_full ? ", data full" : "");
                Invocation call = invocation({"3,33"});
                call.environment["XDG_STATE_HOME"] = disk + "/state";
                call.environment["PATH"] = "/usr/sbin:/usr/bin:/sbin:/bin";
                call.wrapper = {UNSHARE_PROGRAM, "--map-root-user", "--mount", "/bin/sh", "-c", FULL_DISK, "sh",
                                disk, folder.path(), present, std::to_string(free_inodes), data_full ? "1" : "0"};
                Outcome outcome = run_program(call);
                std::string before = read_file(folder.path() + "/before");
                std::string after = read_file(folder.path() + "/after");
                ASSERT_NE(before, "") << where << ": " << outcome.errors;
                EXPECT_EQ(outcome.status, 0) << where;
                EXPECT_EQ(outcome.errors, "") << where;
                if (data_full) {
                    EXPECT_EQ(masked_error_address(outcome.output), report("Device I/O error")) << where;
                    EXPECT_EQ(after, before) << where;
                } else {
                    EXPECT_EQ(outcome.output, reset_to(3, 33)) << where;
                    EXPECT_NE(after.find("f 600 202 state/lapdozer/bios-data-area\n"), std::string::npos)
                        << where << after;
                }
            }
        }
    }
}

// A set that waits for the lock of a file that another run's first set has
// just made, and that this first set then removes as it fails, stores its
// pair in the file at the path, which it makes anew, and not in the removed
// one.
TEST_F(Faults, SetWaitingForAFirstSetThatFailsStoresInTheFileAtThePath) {
    Invocation failing = traced({"3,33"}, "flock:delay_exit=400000");
    failing.wrapper.insert(failing.wrapper.end(), {"-e", "inject=pwrite64:error=ENOSPC"});
    Outcome failed;
    std::thread first([&] { failed = run_program(failing); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(access(folder.state_file().c_str(), F_OK), 0) << "the first set has not made its file yet";
    Outcome waited = run({"4,44"});
    first.join();
    EXPECT_EQ(masked_error_address(failed.output), report("Device I/O error"));
    EXPECT_EQ(waited.output, reset_to(4, 44));
    EXPECT_EQ(read_file(folder.state_file()), zero_image(4, 44).substr(0, 0xCA));
}

// A first set whose new file another process opens and locks before the
// set can: the set waits for the lock with a signal that ends the program
// pending, and the signal waits in turn until the pair is stored.
TEST_F(Faults, FirstSetWaitingForItsLockHoldsAnEndingSignal) {
    // The pause after the file is made, at the set's look at it: fstat,
    // which one C library makes as newfstatat and another as fstat.
    Invocation call = traced({"3,33"}, "fstat,newfstatat:delay_exit=500000:when=1");
    call.wrapper.insert(call.wrapper.end(), {"-e", "inject=flock:signal=SIGTERM:when=2"});
    Outcome setting;
    std::thread first([&] { setting = run_program(call); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int rival = open(folder.state_file().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(rival, 0) << "the first set has not made its file yet";
    ASSERT_EQ(flock(rival, LOCK_EX | LOCK_NB), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    close(rival);
    first.join();
    std::string trace = read_file(trace_file());
    EXPECT_NE(trace.find("EAGAIN"), std::string::npos) << trace;
    EXPECT_NE(trace.find("killed by SIGTERM"), std::string::npos) << trace;
    EXPECT_EQ(setting.status, -1) << trace;
    EXPECT_EQ(read_file(folder.state_file()), zero_image(3, 33).substr(0, 0xCA));
}

// A real limit of the file size, met by a set that creates the file: the
// set fails whole, as a device error, and does not die of SIGXFSZ. Met by
// standard output, it is a failing output.
TEST_F(Faults, FileSizeLimitIsAFailureNotASignal) {
    Invocation call = invocation({"3,33"});
    call.wrapper = {PRLIMIT_PROGRAM, "--fsize=201"};
    Outcome outcome = run_program(call);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(masked_error_address(outcome.output), report("Device I/O error"));
    EXPECT_EQ(read_file(folder.state_file()), "");
    EXPECT_EQ(run({}).output, set_at(0, 0));

    Invocation help = invocation({"h"});
    help.wrapper = {PRLIMIT_PROGRAM, "--fsize=100"};
    Outcome cut = run_program(help);
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.errors, "lapdozer: write error: File too large\n");
    EXPECT_EQ(cut.output, run({"h"}).output.substr(0, 100));
}

// A FIFO would block the open of a report until a writer came; a device or
// a folder is no image either. Each is a device error, raised at once, and
// what stands in the file's place stays as it was.
TEST_F(Faults, NonRegularStateFileIsADeviceErrorAtOnce) {
    const std::pair<const char*, void (*)(const std::string&)> files[] = {
        {"FIFO", [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
        {"device", [](const std::string& file) { ASSERT_EQ(symlink("/dev/zero", file.c_str()), 0); }},
        {"folder", [](const std::string& file) { ASSERT_EQ(mkdir(file.c_str(), 0700), 0); }},
    };
    const std::pair<std::vector<std::string>, std::string> runs[] = {
        {{}, "Delay time until standby, set at" + report("Device I/O error")},
        {{"1,30"}, report("Device I/O error")},
    };
    make_state_folders();
    std::string file = folder.state_file();
    for (auto [name, make] : files) {
        make(file);
        struct stat before {};
        ASSERT_EQ(lstat(file.c_str(), &before), 0);
        for (const auto& [arguments, expected] : runs) {
            Invocation call = invocation(arguments);
            call.wrapper = {TIMEOUT_PROGRAM, "20"};
            Outcome outcome = run_program(call);
            EXPECT_EQ(outcome.status, 0) << name;
            EXPECT_EQ(masked_error_address(outcome.output), expected) << name;
            struct stat after {};
            ASSERT_EQ(lstat(file.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode) << name;
        }
        if (unlink(file.c_str()) != 0) rmdir(file.c_str());
    }
}

// Another process that holds the lock makes a run wait five seconds, then
// fail as DOS fails on a region locked elsewhere: "Permission denied".
TEST_F(Faults, LockHeldElsewhereEndsTheWaitWithAnError) {
    seed(patterned_image(7, 17));
    int holder = open(folder.state_file().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    auto run = [this](std::vector<std::string> arguments) {
        Invocation call = invocation(std::move(arguments));
        call.wrapper = {TIMEOUT_PROGRAM, "60"};
        return run_program(call);
    };
    auto started = std::chrono::steady_clock::now();
    Outcome report_run;
    std::thread reporting([&] { report_run = run({}); });
    Outcome set_run = run({"3,33"});
    reporting.join();
    std::chrono::duration<double> waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited.count(), 5.0);
    EXPECT_EQ(set_run.status, 0);
    EXPECT_EQ(masked_error_address(set_run.output), report("Permission denied"));
    EXPECT_EQ(report_run.status, 0);
    EXPECT_EQ(masked_error_address(report_run.output), "Delay time until standby, set at" + report("Permission denied"));
    EXPECT_EQ(read_file(folder.state_file()), patterned_image(7, 17));

    // A lock let go of within the bound lets the waiting set go on.
    std::thread setting([&] { set_run = run({"3,33"}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(holder);
    setting.join();
    EXPECT_EQ(set_run.output, reset_to(3, 33));
    EXPECT_EQ(read_file(folder.state_file()), patterned_image(3, 33));
}

// Standard descriptors closed in every combination, with no /dev/null to
// fill them: the state file takes none of them, so the write-error message
// and the output never reach its bytes.
TEST_F(Faults, ClosedStandardDescriptorsNeverReachTheStateFile) {
    for (int closed = 0; closed < 8; ++closed) {
        seed(patterned_image(7, 17));
        std::string redirections = "exec \"$0\" \"$@\"";
        if (closed & 1) redirections += " <&-";
        if (closed & 2) redirections += " >&-";
        if (closed & 4) redirections += " 2>&-";
        Invocation call = invocation({"3,33"});
        call.output_to = OutputTo::dev_full;
        call.wrapper = {STRACE_PROGRAM, "-o", "/dev/null", "-P", "/dev/null", "-e", "trace=openat",
                        "-e", "inject=openat:error=ENOENT", "/bin/sh", "-c", redirections};
        Outcome outcome = run_program(call);
        std::string where = "closed mask " + std::to_string(closed);
        EXPECT_EQ(outcome.status, 1) << where;
        EXPECT_EQ(outcome.errors.empty(), (closed & 4) != 0) << where;
        EXPECT_EQ(read_file(folder.state_file()), patterned_image(3, 33)) << where;
    }
}

// The system call that a process is blocked in, -1 when it runs or is gone.
long blocked_in(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/syscall");
    long number = -1;
    if (!(file >> number)) return -1;
    return number;
}

bool waits_for_output(pid_t process) {
    long number = blocked_in(process);
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    return number == SYS_ppoll;
}

// Standard output a pipe that does not block and is full: the program waits
// until it can write, as cat does, and the help screen arrives whole.
TEST_F(Faults, FullNonBlockingOutputIsWaitedFor) {
    std::string expected = run({"h"}, OutputTo::pipe).output;
    ASSERT_FALSE(expected.empty());

    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    ASSERT_EQ(fcntl(output[1], F_SETFL, O_NONBLOCK), 0);
    std::string filler;
    for (size_t block = 4096; block != 0; block /= 2) {
        std::string bytes(block, 'x');
        while (write(output[1], bytes.data(), block) == static_cast<ssize_t>(block)) filler += bytes;
    }

    pid_t child = start_process({LAPDOZER_BINARY, "h"}, std::vector<std::string>{"XDG_STATE_HOME=" + state_home()},
                                [&] { dup2(output[1], 1); });
    close(output[1]);
    int status = 0;
    bool ended = false;
    for (int round = 0; round < 2000 && !ended && !waits_for_output(child); ++round) {
        ended = waitpid(child, &status, WNOHANG) == child;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string arrived = read_all(output[0]);
    close(output[0]);
    if (!ended) waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(arrived, filler + expected);
}

}  // namespace

namespace {

// The calls of one kind that a run makes on its terminal, numbered as strace
// counts them for an injection, and the numbers of those that match.
std::vector<int> calls_matching(const std::string& trace, const std::string& call, const std::string& text) {
    std::vector<int> numbers;
    std::istringstream lines(trace);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        if (!line.starts_with(call + "(")) continue;
        ++number;
        if (line.find(text) != std::string::npos) numbers.push_back(number);
    }
    return numbers;
}

class TerminalFaults : public Faults {
protected:
    PseudoTerminal terminal;

    // The program at the terminal under strace, which watches only the
    // terminal and one kind of call on it.
    Outcome run_traced(std::vector<std::string> arguments, const std::string& call, const std::string& fault) {
        Invocation run = invocation(std::move(arguments));
        run.environment["TERM"] = "xterm-256color";
        run.wrapper = {STRACE_PROGRAM, "-s", "4096", "-o", trace_file(), "-P", terminal.path(), "-e", "trace=" + call};
        if (!fault.empty()) run.wrapper.insert(run.wrapper.end(), {"-e", "inject=" + call + ":" + fault});
        return terminal.run(run);
    }
};

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

const std::string PROMPT = "Hit any key to return to system";

// The modes are put back after the cursor-position request and after the key
// prompt: an interrupted call is made again, and one that fails is told, with
// status 1.
TEST_F(TerminalFaults, ModesPutBackOrTold) {
    Outcome clean = run_traced({"40000"}, "ioctl", "");
    ASSERT_EQ(clean.status, 0) << clean.errors;
    std::vector<int> settings = calls_matching(read_file(trace_file()), "ioctl", "TCSETS");
    ASSERT_EQ(settings.size(), 4u) << read_file(trace_file());
    for (size_t putting_back : {1u, 3u}) {
        for (const char* error : {"EINTR", "EIO"}) {
            std::string where = "setting " + std::to_string(putting_back + 1) + ", " + error;
            std::string fault = std::string("error=") + error + ":when=" + std::to_string(settings[putting_back]);
            Outcome outcome = run_traced({"40000"}, "ioctl", fault);
            EXPECT_NE(read_file(trace_file()).find("(INJECTED)"), std::string::npos) << where;
            if (error == std::string("EINTR")) {
                EXPECT_EQ(outcome.status, 0) << where;
                EXPECT_EQ(outcome.errors, "") << where;
                EXPECT_TRUE(terminal.modes_as_found()) << where;
                EXPECT_EQ(count_of(outcome.output, PROMPT), 1u) << where;
            } else {
                EXPECT_EQ(outcome.status, 1) << where;
                EXPECT_EQ(outcome.errors, "lapdozer: cannot restore the terminal: Input/output error\n") << where;
            }
        }
    }
}

// Whether standard output is a terminal is asked once: when the answer is
// no, the set is printed as a plain stream, not drawn, and stored.
TEST_F(TerminalFaults, OneAnswerWhetherOutputIsATerminal) {
    run_traced({"3,33"}, "ioctl", "");
    std::vector<int> asked = calls_matching(read_file(trace_file()), "ioctl", "ioctl(1, TCGETS");
    ASSERT_FALSE(asked.empty());
    Outcome outcome = run_traced({"3,33"}, "ioctl", "error=ENOTTY:when=" + std::to_string(asked[0]));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.output.find("Delay time until standby, reset to 3 hour(s), 33 minute(s)."), std::string::npos)
        << outcome.output;
    EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos) << "drawn as on a screen";
    EXPECT_EQ(image_in(folder.state_file()), zero_image(3, 33));
}

// A write that fails in the end steps after a report follows the write-error
// rule: no second report and no second prompt, and the terminal gets its
// whole scroll region and its cursor back.
TEST_F(TerminalFaults, FailingWriteAfterAReportEndsWithStatusOne) {
    // A report alone, and one after screen output, with the cursor hidden
    // while the prompt waits: a folder stands where the state file should be.
    const std::pair<const char*, std::vector<std::string>> runs[] = {{"report", {"40000"}},
                                                                     {"report after screen output", {}}};
    for (const auto& [name, arguments] : runs) {
        remove_state();
        if (arguments.empty()) {
            make_state_folders();
            ASSERT_EQ(mkdir(folder.state_file().c_str(), 0700), 0);
        }
        Outcome clean = run_traced(arguments, "write", "");
        ASSERT_EQ(clean.status, 0) << name;
        std::string trace = read_file(trace_file());
        int writes = static_cast<int>(calls_matching(trace, "write", "").size());
        std::vector<int> reports = calls_matching(trace, "write", " in module");
        ASSERT_EQ(reports.size(), 1u) << trace;
        for (int when = reports[0]; when <= writes; ++when) {
            std::string where = std::string(name) + ", write " + std::to_string(when);
            Outcome outcome = run_traced(arguments, "write", "error=EIO:when=" + std::to_string(when));
            EXPECT_EQ(outcome.status, 1) << where;
            EXPECT_EQ(outcome.errors, "lapdozer: write error: Input/output error\n") << where;
            EXPECT_LE(count_of(outcome.output, PROMPT), 1u) << where;
            EXPECT_EQ(count_of(outcome.output, " in module LAPDOZER"), when == reports[0] ? 0u : 1u) << where;
            EXPECT_TRUE(terminal.modes_as_found()) << where;
            size_t region = outcome.output.rfind("\x1b[1;");
            EXPECT_TRUE(region == std::string::npos || outcome.output.substr(region, 7) == "\x1b[1;25r") << where;
            size_t hidden = outcome.output.rfind("\x1b[?25l");
            EXPECT_TRUE(hidden == std::string::npos || outcome.output.find("\x1b[?25h", hidden) != std::string::npos)
                << where;
        }
    }
}

// What stands of the state folders and the file below the state folder's
// parent, the file with its length.
std::string standing_below(const std::string& parent) {
    std::string standing;
    struct stat status {};
    for (const char* part : {"/state", "/state/lapdozer", "/state/lapdozer/bios-data-area"}) {
        if (lstat((parent + part).c_str(), &status) != 0) break;
        standing += S_ISDIR(status.st_mode) ? std::string(part + 1) + "/ "
                                            : "file of " + std::to_string(status.st_size) + " bytes";
    }
    return standing;
}

// A signal that ends the program, delivered as the run enters each call that
// a first set makes on the state folders and the file, with none, one or both
// folders there before, with a set that stores its pair or one whose write
// meets a full disk, and with output to a file or to a terminal (where the
// program's handlers put the terminal back before it ends). The signals that
// a process can hold wait until the pair is stored or what the set made is
// removed: afterwards the folders and the file stand as before, or the file
// holds the whole pair. SIGKILL, which nothing holds, may leave the folders
// and a file that reads as a missing one; the folders that stood before stay.
// The line printed at the end tells what the runs left.
TEST_F(TerminalFaults, EndingSignalDuringAFirstSetLeavesThePairOrNothing) {
    const std::string stored = "state/ state/lapdozer/ file of 202 bytes";
    const std::string pair = zero_image(3, 33).substr(0, 0xCA);
    int held_stored = 0;
    int held_as_before = 0;
    std::map<std::string, int> killed_left;
    for (int present = 0; present <= 2; ++present) {
        for (auto [failing, at_terminal] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
            auto prepare = [&] {
                remove_state();
                if (present >= 1) {
                    ASSERT_EQ(mkdir(state_home().c_str(), 0700), 0);
                }
                if (present == 2) {
                    ASSERT_EQ(mkdir((state_home() + "/lapdozer").c_str(), 0700), 0);
                }
            };
            const std::string failure = failing ? "pwrite64:error=ENOSPC" : "";
            prepare();
            const std::string before = standing_below(folder.path());
            auto run = [&](Invocation call) {
                if (!at_terminal) return run_program(call);
                call.environment["TERM"] = "xterm-256color";
                return terminal.run(call);
            };
            Outcome clean = run(traced({"3,33"}, failure));
            ASSERT_NE(clean.output.find(failing ? "Device I/O error" : "reset to 3 hour(s), 33 minute(s)"),
                      std::string::npos);
            ASSERT_EQ(standing_below(folder.path()), failing ? before : stored);
            for (const auto& [name, count] : calls_in(read_file(trace_file()))) {
                for (int when = 1; when <= count; ++when) {
                    for (const char* signal : {"SIGINT", "SIGQUIT", "SIGTERM", "SIGHUP", "SIGKILL"}) {
                        std::string where = std::to_string(present) + " folders before" +
                                            (failing ? ", failing" : "") + (at_terminal ? ", at a terminal" : "") +
                                            ", " + name + " call " + std::to_string(when) + ", " + signal;
                        prepare();
                        std::string injected = name + ":signal=" + signal + ":when=" + std::to_string(when);
                        Invocation call = traced({"3,33"}, "");
                        if (failing && name == "pwrite64") {
                            injected = name + ":error=ENOSPC:signal=" + signal + ":when=" + std::to_string(when);
                        } else if (failing) {
                            call.wrapper.insert(call.wrapper.end(), {"-e", "inject=" + failure});
                        }
                        call.wrapper.insert(call.wrapper.end(), {"-e", "inject=" + injected});
                        Outcome outcome = run(call);
                        ASSERT_NE(read_file(trace_file()).find(std::string("killed by ") + signal), std::string::npos)
                            << where << read_file(trace_file());
                        EXPECT_EQ(outcome.status, -1) << where;
                        if (at_terminal && signal != std::string("SIGKILL")) {
                            EXPECT_TRUE(terminal.modes_as_found()) << where;
                            size_t hidden = outcome.output.rfind("\x1b[?25l");
                            EXPECT_TRUE(hidden == std::string::npos ||
                                        outcome.output.find("\x1b[?25h", hidden) != std::string::npos)
                                << where;
                        }
                        std::string left = standing_below(folder.path());
                        bool pair_stored = left == stored && read_file(folder.state_file()) == pair;
                        if (signal != std::string("SIGKILL")) {
                            EXPECT_TRUE(left == before || (pair_stored && !failing)) << where << ": " << left;
                            ++(pair_stored ? held_stored : held_as_before);
                            continue;
                        }
                        EXPECT_EQ(left.substr(0, before.size()), before) << where << ": " << left;
                        EXPECT_TRUE(image_in(folder.state_file()) == zero_image(0, 0) ||
                                    image_in(folder.state_file()) == zero_image(3, 33))
                            << where << ": " << left;
                        ++killed_left[left];
                    }
                }
            }
        }
    }
    std::string kills;
    for (const auto& [left, times] : killed_left) kills += " " + std::to_string(times) + " left \"" + left + "\";";
    std::cout << "held signals: " << held_stored << " stored the pair, " << held_as_before
              << " left things as before; SIGKILL:" << kills << "\n";
}

}  // namespace
