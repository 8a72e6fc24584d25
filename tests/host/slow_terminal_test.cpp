// The program at a terminal that reads slowly: its help screen, one write
// that hides the cursor and shows it again, waits where the terminal has no
// more room, and a signal that ends the program there must leave the cursor
// shown, after a whole sequence.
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
#include <set>
#include <string>
#include <thread>

#include "tests/host/program_runner.h"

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
    // Types keys and waits until the kernel has handed them on to the
    // terminal's input, where a program started next finds them.
    void type(const std::string& keys) {
        if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
            throw std::runtime_error("keys not typed");
        pollfd typed{slave_, POLLIN, 0};
        if (poll(&typed, 1, 2000) != 1) throw std::runtime_error("keys typed never reached the terminal");
    }
    // Starts the program on the terminal, as its controlling terminal.
    pid_t start(const std::vector<std::string>& arguments) {
        pid_t child = fork();
        if (child == 0) {
            setsid();
            int terminal = open(path_.c_str(), O_RDWR);
            ioctl(terminal, TIOCSCTTY, 0);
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

std::string system_call_of(pid_t process) {
    std::string call;
    std::ifstream("/proc/" + std::to_string(process) + "/syscall") >> call;
    return call;
}

bool catches_signal(pid_t process, int number) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:")) return (std::stoull(line.substr(7), nullptr, 16) >> (number - 1) & 1) != 0;
    return false;
}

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

}  // namespace
