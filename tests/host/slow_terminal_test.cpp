// The program at a terminal that reads slowly: its help screen, one write
// that hides the cursor and shows it again, waits where the terminal has no
// more room, and a signal that ends the program there must leave the cursor
// shown, after a whole sequence, the terminal whole as an emulator sees it.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "tests/host/process_state.h"
#include "tests/host/program_runner.h"
#include "tests/host/terminal_emulator.h"

namespace {

// A pseudo-terminal without line discipline processing, whose reader takes
// nothing until told.
class SlowTerminal {
public:
    SlowTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no terminal");
        path_ = ptsname(master_);
        slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        termios modes{};
        tcgetattr(slave_, &modes);
        cfmakeraw(&modes);
        tcsetattr(slave_, TCSANOW, &modes);
        winsize size{25, 80, 0, 0};
        ioctl(slave_, TIOCSWINSZ, &size);
    }
    ~SlowTerminal() {
        close(slave_);
        close(master_);
    }
    // Fills the terminal's output until it takes no more; the bytes written.
    size_t fill(size_t block_size) {
        const std::string block(block_size, 'f');
        size_t filled = 0;
        for (ssize_t put; (put = write(slave_, block.data(), block.size())) > 0;) filled += static_cast<size_t>(put);
        return filled;
    }
    // Leaves the terminal exactly room bytes for the program's next write,
    // up to 3584: the filler bytes it then holds before the program's, none
    // when the kernel moved them meanwhile.
    //
    // The kernel keeps what a pseudo-terminal's reader has not taken in two
    // places: the reader's line buffer (4095 bytes) and buffers of the
    // writer's side, up to a limit. A write takes what is left in the last
    // buffer once no further one may be had, to the byte. A buffer of 3584
    // bytes is freed by taking that much from the full line buffer; a write
    // of 3584 - room bytes then has a buffer of 3584 and leaves room in it,
    // with the limit reached again.
    std::optional<size_t> leave_room(size_t room) {
        size_t filled = fill(1792);
        if (!line_buffer_full()) return std::nullopt;
        filled += fill(1792);
        if (take(BUFFER).size() != BUFFER || !line_buffer_full()) return std::nullopt;
        const std::string filler(BUFFER - room, 'w');
        if (!filler.empty() && write(slave_, filler.data(), filler.size()) != static_cast<ssize_t>(filler.size()))
            return std::nullopt;
        return filled - BUFFER + filler.size();
    }
    // The line buffer of the reader holds all it can; the kernel fills it
    // from the writer's buffers on its own time.
    bool line_buffer_full() {
        for (int round = 0; round < 20000; ++round) {
            int waiting = 0;
            ioctl(master_, FIONREAD, &waiting);
            if (waiting == LINE_BUFFER) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return false;
    }
    termios modes() const {
        termios found{};
        tcgetattr(slave_, &found);
        return found;
    }
    static constexpr size_t BUFFER = 3584;
    static constexpr int LINE_BUFFER = 4095;
    // Reads up to count bytes that are there now.
    std::string take(size_t count) {
        std::string taken;
        char block[4096];
        while (taken.size() < count) {
            ssize_t got = read(master_, block, std::min(sizeof block, count - taken.size()));
            if (got <= 0) break;
            taken.append(block, static_cast<size_t>(got));
        }
        return taken;
    }
    // Types keys for a program that waits for them.
    void press(const std::string& keys) {
        if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
            throw std::runtime_error("keys not typed");
    }
    // Types keys and waits until the kernel has handed them on to the
    // terminal's input, where a program started next finds them.
    void type(const std::string& keys) {
        if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
            throw std::runtime_error("keys not typed");
        pollfd typed{slave_, POLLIN, 0};
        if (poll(&typed, 1, 2000) != 1) throw std::runtime_error("keys typed never reached the terminal");
    }
    // Starts the program on the terminal as the foreground job of a session
    // whose leader waits for it, as a shell with job control does, so that
    // a stop stops it; wrapped, the job is a process that starts the program
    // and waits for it, as "sh -c" does. The leader's process, whose status
    // is the program's exit status, the job's process group, and the
    // program's process.
    struct Job {
        pid_t leader;
        pid_t group;
        pid_t program;
    };
    Job start_in_job(const std::vector<std::string>& arguments, bool wrapped) {
        int started[2];
        if (pipe(started) != 0) throw std::runtime_error("no pipe");
        pid_t leader = fork();
        if (leader == 0) {
            setsid();
            int terminal = open(path_.c_str(), O_RDWR);
            ioctl(terminal, TIOCSCTTY, 0);
            int go[2];
            if (pipe(go) != 0) _exit(126);
            pid_t job = fork();
            if (job == 0) {
                setpgid(0, 0);
                char byte;
                if (read(go[0], &byte, 1) != 1) _exit(126);
                pid_t program = wrapped ? fork() : getpid();
                if (program != 0 && write(started[1], &program, sizeof program) != sizeof program) _exit(126);
                if (program != 0 && wrapped) _exit(wait_for(program));
                run_on_terminal(terminal, arguments);
            }
            setpgid(job, job);
            tcsetpgrp(terminal, job);
            if (write(go[1], "g", 1) != 1) _exit(126);
            _exit(wait_for(job));
        }
        close(started[1]);
        Job job{leader, -1, -1};
        if (read(started[0], &job.program, sizeof job.program) != sizeof job.program) job.program = -1;
        close(started[0]);
        job.group = job.program > 0 ? getpgid(job.program) : -1;
        return job;
    }
    // In a child: the program in place of the process, with the terminal as
    // its standard input and output.
    [[noreturn]] static void run_on_terminal(int terminal, const std::vector<std::string>& arguments) {
        dup2(terminal, 0);
        dup2(terminal, 1);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Waits for a process to end, through its stops; its status as a
    // shell gives it.
    static int wait_for(pid_t process) {
        int status = 0;
        while (waitpid(process, &status, 0) != process) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Starts the program on the terminal, as its controlling terminal.
    pid_t start(const std::vector<std::string>& arguments) {
        pid_t child = fork();
        if (child == 0) {
            setsid();
            int terminal = open(path_.c_str(), O_RDWR);
            ioctl(terminal, TIOCSCTTY, 0);
            run_on_terminal(terminal, arguments);
        }
        return child;
    }
    // Everything until the program has ended and the terminal is empty.
    std::string drain(pid_t child, int& status, bool ended = false) {
        std::string bytes;
        for (;;) {
            std::string got = take(1 << 20);
            bytes += got;
            if (ended && got.empty()) return bytes;
            if (!ended) ended = waitpid(child, &status, WNOHANG) == child;
            if (got.empty()) {
                pollfd waiting{master_, POLLIN, 0};
                poll(&waiting, 1, 5);
            }
        }
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Whether bytes for the terminal end between two sequences: not inside an
// escape sequence, nor inside a character of several bytes.
bool ends_whole(const std::string& bytes) {
    size_t escape = bytes.rfind('\x1b');
    if (escape != std::string::npos) {
        std::string sequence = bytes.substr(escape);
        if (sequence.size() < 2) return false;
        if (sequence[1] == '[') {
            size_t final = sequence.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", 2);
            if (final == std::string::npos) return false;
        }
    }
    size_t lead = bytes.size();
    while (lead > 0 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return true;
    auto first = static_cast<unsigned char>(bytes[lead - 1]);
    size_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return bytes.size() - (lead - 1) == length;
}

// A key typed ahead: the program asks nothing and draws from the cursor's
// line, so that its first write is the help screen.
const std::vector<std::string> HELP = {LAPDOZER_BINARY, "h"};
const std::string SHOW_CURSOR = "\x1b[?12l\x1b[?25h";
const std::string HIDE_CURSOR = "\x1b[?25l";

TEST(SlowTerminal, SignalWhereverTheWriteWaitsShowsTheCursor) {
    std::string whole;
    {
        SlowTerminal terminal;
        terminal.type("y");
        pid_t child = terminal.start(HELP);
        int status = 0;
        whole = terminal.drain(child, status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    size_t hidden = whole.find(HIDE_CURSOR);
    ASSERT_NE(hidden, std::string::npos);
    ASSERT_EQ(whole.substr(whole.size() - SHOW_CURSOR.size()), SHOW_CURSOR);

    std::set<size_t> stopped_at;
    int runs = 0;
    // A terminal frees its room in blocks of some hundred bytes, so the
    // write waits where the room ends, or at its start.
    for (size_t block : {97u, 150u, 256u})
      for (size_t room = 0; room <= whole.size() + 512; room += 128, ++runs) {
        std::string where = std::to_string(room) + " bytes of room, filled in blocks of " + std::to_string(block);
        SlowTerminal terminal;
        size_t filled = terminal.fill(block);
        std::string taken = terminal.take(room);
        terminal.type("y");
        pid_t child = terminal.start(HELP);
        const std::string waiting_call = std::to_string(SYS_ppoll);
        bool waits = false;
        int status = 0;
        bool ended = false;
        for (int round = 0; round < 4000 && !waits && !ended; ++round) {
            waits = system_call_of(child) == waiting_call;
            ended = !waits && waitpid(child, &status, WNOHANG) == child;
            if (!waits && !ended) std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        if (waits) {
            kill(child, SIGTERM);
            // The handler resets itself to the default action as it starts;
            // only then may the terminal take bytes again.
            for (int round = 0; round < 4000 && catches_signal(child, SIGTERM); ++round)
                std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        std::string bytes = taken + terminal.drain(child, status, ended);
        ASSERT_GE(bytes.size(), filled) << where;
        ASSERT_EQ(bytes.substr(0, filled), std::string(filled, 'f')) << where;
        std::string program = bytes.substr(filled);
        if (!waits) {
            EXPECT_EQ(program, whole) << where;
            continue;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << where;
        ASSERT_GE(program.size(), SHOW_CURSOR.size()) << where;
        size_t cut = program.size() - SHOW_CURSOR.size();
        EXPECT_EQ(program.substr(0, cut), whole.substr(0, cut)) << where;
        EXPECT_EQ(program.substr(cut), SHOW_CURSOR) << where;
        EXPECT_TRUE(ends_whole(program.substr(0, cut))) << where << ", cut at " << cut;
        stopped_at.insert(cut);
    }
    std::cout << runs << " runs, the write stopped at " << stopped_at.size() << " places, at each the cursor shown\n";
    EXPECT_FALSE(stopped_at.empty());
}

// What a terminal emulator of 25 x 80 makes of bytes that it receives with
// its cursor on the last row: whether the cursor shows, whether the next
// bytes are taken as text (no sequence left open), and whether a line feed on
// the last row scrolls the whole terminal (the scroll region whole).
struct Emulated {
    bool cursor_visible;
    bool text_after;
    bool scrolls_whole;
};

Emulated emulate(const std::string& bytes) {
    Emulator terminal(25, 80);
    terminal.feed("\x1b[25;1H");
    terminal.feed(bytes);
    // The shell's next line.
    terminal.feed("\r\nT");
    bool text_after = terminal.cell(24, 0).chars[0] == 'T';
    terminal.feed("\x1b[1;1HU\x1b[25;1H\n");
    bool scrolls_whole = terminal.cell(0, 0).chars[0] != 'U';
    return {terminal.cursor_visible, text_after, scrolls_whole};
}

const std::vector<std::pair<int, const char*>> ENDING_SIGNALS = {
    {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

// A run whose first write waits at a slow terminal, and what a signal
// writes after the sequence it cut: the help screen hides the cursor; the
// error report at the console waits for a key with the terminal's modes
// changed, and changes nothing on the screen.
struct SlowWrite {
    const char* name;
    std::vector<std::string> arguments;
    std::string undo;
};

void PrintTo(const SlowWrite& run, std::ostream* out) { *out << run.name; }

class EveryByte : public testing::TestWithParam<SlowWrite> {};

// The length of the terminal's unit that starts at an offset: an escape
// sequence, a character of several bytes, or a byte.
size_t unit_length(const std::string& bytes, size_t at) {
    auto first = static_cast<unsigned char>(bytes[at]);
    size_t end = at + 1;
    if (first == 0x1b && end < bytes.size()) {
        if (bytes[end] == '[') {
            end = bytes.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", end + 1);
            end = end == std::string::npos ? bytes.size() : end + 1;
        } else {
            ++end;
        }
    } else if (first >= 0xC0) {
        end = at + (first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2);
    }
    return std::min(end, bytes.size()) - at;
}

// The places where a write of these bytes may wait that differ for a
// signal: what has been sent (whether the cursor is hidden), the unit that
// the place cuts and how far into it. The first place of each.
std::vector<size_t> distinct_places(const std::string& bytes) {
    std::set<std::tuple<bool, std::string, size_t>> seen;
    std::vector<size_t> places;
    bool hidden = false;
    for (size_t at = 0; at < bytes.size();) {
        size_t length = unit_length(bytes, at);
        std::string unit = bytes.substr(at, length);
        for (size_t into = 0; into < length; ++into)
            if (seen.insert({hidden, unit, into}).second) places.push_back(at + into);
        if (unit == HIDE_CURSOR) hidden = true;
        if (SHOW_CURSOR.find(unit) != std::string::npos && unit.ends_with("h")) hidden = false;
        at += length;
    }
    return places;
}

// Every byte of the write is a place where it can wait: the terminal is
// left room for exactly that many bytes. Each place that differs for a
// signal is tried with each of the ending signals while the program waits
// there: 105 of the help screen's 900 bytes, 33 of the report's 85 up to its
// key prompt. Where the room ends inside a sequence, the sequence is
// finished first.
TEST_P(EveryByte, SignalWhereTheWriteWaitsLeavesTheTerminalWhole) {
    const SlowWrite& tested = GetParam();
    std::string whole;
    size_t first_write = 0;
    termios modes_before{};
    {
        SlowTerminal terminal;
        modes_before = terminal.modes();
        terminal.type("y");
        pid_t child = terminal.start(tested.arguments);
        int status = 0;
        // The report waits for a key that is typed once it is whole.
        for (;;) {
            whole += terminal.take(1 << 20);
            if (tested.undo.empty() && whole.ends_with("Hit any key to return to system") && system_call_of(child) == std::to_string(SYS_read))
                break;
            if (waitpid(child, &status, WNOHANG) == child) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        first_write = whole.size();
        if (tested.undo.empty()) {
            terminal.press("y");
            whole += terminal.drain(child, status);
        }
        ASSERT_TRUE(WIFEXITED(status)) << tested.name;
    }
    ASSERT_LT(whole.size(), SlowTerminal::BUFFER);
    const std::string waiting_call = std::to_string(SYS_ppoll);
    size_t reached = 0;
    int retried = 0;
    const std::vector<size_t> places = distinct_places(whole.substr(0, first_write));
    for (size_t index = 0; index < places.size() * ENDING_SIGNALS.size(); ++index) {
        size_t room = places[index / ENDING_SIGNALS.size()];
        const auto& [number, name] = ENDING_SIGNALS[index % ENDING_SIGNALS.size()];
        std::string where = std::string(tested.name) + ", " + std::to_string(room) + " bytes of room, " + name;
        SlowTerminal terminal;
        std::optional<size_t> filled = terminal.leave_room(room);
        if (!filled) {
            // The kernel moved its buffers meanwhile: once more, afresh.
            ASSERT_LT(++retried, 50) << where;
            --index;
            continue;
        }
        terminal.type("y");
        pid_t child = terminal.start(tested.arguments);
        bool waits = false;
        int status = 0;
        for (int round = 0; round < 40000 && !waits; ++round) {
            waits = system_call_of(child) == waiting_call;
            if (!waits) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_TRUE(waits) << where;
        kill(child, number);
        for (int round = 0; round < 40000 && catches_signal(child, number); ++round)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        std::string bytes = terminal.drain(child, status);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << where;
        ASSERT_GE(bytes.size(), *filled) << where;
        std::string program = bytes.substr(*filled);
        ASSERT_GE(program.size(), room + tested.undo.size()) << where;
        // The program's bytes up to its cut, then what puts the terminal
        // back, and nothing after it.
        size_t cut = program.size() - tested.undo.size();
        ASSERT_EQ(program.substr(0, room), whole.substr(0, room)) << where << ": the program was not cut there";
        EXPECT_EQ(program.substr(0, cut), whole.substr(0, cut)) << where;
        EXPECT_EQ(program.substr(cut), tested.undo) << where;
        EXPECT_TRUE(ends_whole(program.substr(0, cut))) << where << ", cut at " << cut;
        Emulated seen = emulate(program);
        EXPECT_TRUE(seen.cursor_visible) << where;
        EXPECT_TRUE(seen.text_after) << where;
        EXPECT_TRUE(seen.scrolls_whole) << where;
        termios modes_after = terminal.modes();
        EXPECT_EQ(modes_after.c_lflag, modes_before.c_lflag) << where;
        EXPECT_EQ(modes_after.c_iflag, modes_before.c_iflag) << where;
        ++reached;
    }
    std::cout << tested.name << ": " << places.size() << " places of " << first_write << " bytes, " << reached
              << " signals, " << retried << " set-ups tried again, at each the terminal whole\n";
    EXPECT_EQ(reached, places.size() * ENDING_SIGNALS.size());
}

INSTANTIATE_TEST_SUITE_P(SlowTerminal, EveryByte,
                         testing::Values(SlowWrite{"help", HELP, SHOW_CURSOR},
                                         SlowWrite{"report", {LAPDOZER_BINARY, "40000"}, ""}),
                         [](const testing::TestParamInfo<SlowWrite>& run) { return std::string(run.param.name); });

}  // namespace

namespace {

// Ctrl-Z where the help screen's write waits, at each place that differs
// for a signal (105 of its 900 bytes), and the continue once the program
// has stopped. In a job of its own the shell takes the terminal only once
// the program has stopped: the stop waits until the screen is written and
// finds the terminal whole. Under a wrapper the shell may take it at once:
// the stop takes effect at the next sequence's start, gives the cursor back
// before the program stops and hides it again after, and the rest of the
// screen follows whole.
void stop_where_the_write_waits(bool wrapped) {
    std::string whole;
    {
        SlowTerminal terminal;
        terminal.type("y");
        SlowTerminal::Job job = terminal.start_in_job(HELP, wrapped);
        int status = 0;
        whole = terminal.drain(job.leader, status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string waiting_call = std::to_string(SYS_ppoll);
    const std::vector<size_t> places = distinct_places(whole);
    size_t reached = 0;
    int retried = 0;
    for (size_t index = 0; index < places.size(); ++index) {
        size_t room = places[index];
        std::string where = std::to_string(room) + " bytes of room";
        // Inside the last sequence, which shows the cursor, the stop takes
        // effect after it.
        bool in_last = room > whole.size() - SHOW_CURSOR.size();
        const std::string undone = wrapped && !in_last ? SHOW_CURSOR + HIDE_CURSOR : "";
        SlowTerminal terminal;
        std::optional<size_t> filled = terminal.leave_room(room);
        if (!filled) {
            ASSERT_LT(++retried, 50) << where;
            --index;
            continue;
        }
        terminal.type("y");
        SlowTerminal::Job job = terminal.start_in_job(HELP, wrapped);
        ASSERT_GT(job.group, 0) << where;
        bool waits = false;
        for (int round = 0; round < 40000 && !waits; ++round) {
            waits = system_call_of(job.program) == waiting_call;
            if (!waits) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_TRUE(waits) << where;
        kill(-job.group, SIGTSTP);
        // The terminal is read meanwhile, so that the write can go on to
        // where the stop takes effect and the stop's own bytes can leave.
        std::string bytes;
        bool stopped = false;
        int status = 0;
        bool ended = false;
        for (int round = 0; round < 100000 && !ended; ++round) {
            std::string got = terminal.take(1 << 20);
            bytes += got;
            if (!stopped && state_of(job.program) == 'T') {
                stopped = true;
                kill(-job.group, SIGCONT);
            }
            ended = waitpid(job.leader, &status, WNOHANG) == job.leader;
            if (got.empty() && !ended) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        bytes += terminal.take(1 << 20);
        ASSERT_TRUE(ended) << where;
        EXPECT_TRUE(stopped) << where;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where;
        ASSERT_GE(bytes.size(), *filled) << where;
        std::string program = bytes.substr(*filled);
        // The drawing up to where the stop took effect, what the stop wrote,
        // and the rest of the drawing.
        ASSERT_EQ(program.size(), whole.size() + undone.size()) << where;
        size_t cut = undone.empty() ? whole.size() : program.find(undone, room);
        ASSERT_NE(cut, std::string::npos) << where;
        EXPECT_EQ(program.substr(0, cut), whole.substr(0, cut)) << where;
        EXPECT_EQ(program.substr(cut + undone.size()), whole.substr(cut)) << where;
        EXPECT_TRUE(ends_whole(whole.substr(0, cut))) << where << ", stopped at " << cut;
        Emulated seen = emulate(program);
        EXPECT_TRUE(seen.cursor_visible) << where;
        EXPECT_TRUE(seen.text_after) << where;
        EXPECT_TRUE(seen.scrolls_whole) << where;
        ++reached;
    }
    std::cout << places.size() << " places of " << whole.size() << " bytes, " << reached << " stops, " << retried
              << " set-ups tried again, at each the terminal whole\n";
    EXPECT_EQ(reached, places.size());
}

TEST(SlowTerminal, StopWhereTheWriteWaitsLeavesTheTerminalWhole) {
    for (bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped ? "under a wrapper" : "a job of its own");
        stop_where_the_write_waits(wrapped);
    }
}

}  // namespace
