// The built program in a real terminal: tmux runs it in a pane of a given
// size after some earlier output, and the pane's rows and cursor afterwards
// must be what the PC screen would show.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/program_runner.h"

namespace {

const std::string PROGRAM = LAPDOZER_BINARY;

const char* const HELP_TEXTS[] = {
    "Tandy 1400LT utility to set delay time until standby. Version 1.0   ",
    "Free software by the LAPDOZER developers; it comes with no warranty.",
    "                                                                    ",
    "Usage: LAPDOZER               ... returns current delay time.       ",
    "       LAPDOZER hours,minutes ... reset delay time.                 ",
    "       LAPDOZER h             ... this help screen.                 ",
};

std::string repeat(const std::string& text, int count) {
    std::string result;
    for (int index = 0; index < count; ++index) result += text;
    return result;
}

// The help box at 80 columns, after its empty first line.
std::vector<std::string> help_box() {
    std::vector<std::string> rows{"╔" + repeat("═", 68) + "╗"};
    for (const char* text : HELP_TEXTS) rows.push_back(std::string("║") + text + "║");
    rows.push_back("╚" + repeat("═", 68) + "╝");
    return rows;
}

// At 40 columns each 68-byte item goes to a new line and wraps after 40.
std::vector<std::string> help_rows_at_forty() {
    std::vector<std::string> rows{"", "╔", repeat("═", 40), repeat("═", 28) + "╗"};
    for (const char* text : HELP_TEXTS) {
        std::string line(text);
        rows.push_back("║");
        rows.push_back(line.substr(0, 40));
        rows.push_back(line.substr(40) + "║");
    }
    rows.insert(rows.end(), {"╚", repeat("═", 40), repeat("═", 28) + "╝"});
    return rows;
}

std::vector<std::string> numbered_lines(int first, int last) {
    std::vector<std::string> rows;
    for (int number = first; number <= last; ++number) rows.push_back("line " + std::to_string(number));
    return rows;
}

std::string run(const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string output = read_all(out[0]);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return output;
}

struct Expected {
    std::vector<std::pair<int, std::vector<std::string>>> rows;  // first row (from 0), its rows
    int cursor_x;
    int cursor_y;
};

// One tmux server of its own for each run, its socket and the state file in
// a folder of its own.
class Pane {
public:
    Pane(int columns, int rows, const std::string& before, const std::string& command) {
        char folder[] = "/tmp/lapdozer-pane-XXXXXX";
        folder_ = mkdtemp(folder) != nullptr ? folder : "/tmp";
        socket_ = folder_ + "/tmux";
        std::string state = folder_ + "/state";
        // The shell outlives a Ctrl-C that ends the program, to tell the end.
        std::string script = "trap true INT; export XDG_STATE_HOME=" + state + "; " + before + command +
                             "; tmux wait-for -S done; sleep 60";
        tmux({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), script});
    }
    ~Pane() {
        tmux({"kill-server"});
        run({"rm", "-rf", folder_});
    }

    std::string tmux(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"tmux", "-u", "-S", socket_, "-f", "/dev/null"});
        return run(arguments);
    }
    void wait_for_end() { tmux({"wait-for", "done"}); }
    // Waits until the pane shows the text, at most a few seconds.
    bool wait_for_text(const std::string& text) {
        for (int round = 0; round < 100; ++round) {
            if (tmux({"capture-pane", "-p"}).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::vector<std::string> rows() {
        std::string captured = tmux({"capture-pane", "-p"});
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = captured.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(captured.substr(start, end - start));
        return lines;
    }
    std::string cursor() { return tmux({"display", "-p", "#{cursor_flag} #{cursor_x} #{cursor_y}"}); }

    void check(const Expected& expected, int height) {
        std::vector<std::string> shown = rows();
        ASSERT_EQ(static_cast<int>(shown.size()), height);
        std::vector<std::string> wanted(static_cast<size_t>(height));
        for (const auto& [first, block] : expected.rows)
            for (size_t index = 0; index < block.size(); ++index) wanted[static_cast<size_t>(first) + index] = block[index];
        for (int row = 0; row < height; ++row) {
            // The capture leaves out blanks at the end of a row.
            std::string& line = wanted[static_cast<size_t>(row)];
            line.erase(line.find_last_not_of(' ') + 1);
            EXPECT_EQ(shown[static_cast<size_t>(row)], line) << "row " << row;
        }
        EXPECT_EQ(cursor(), "1 " + std::to_string(expected.cursor_x) + " " + std::to_string(expected.cursor_y) + "\n");
    }

private:
    std::string folder_;
    std::string socket_;
};

class Terminal : public testing::Test {
protected:
    void SetUp() override {
        if (run({"sh", "-c", "command -v tmux"}).empty()) GTEST_SKIP() << "tmux is not installed";
        setenv("LC_ALL", "C.UTF-8", 1);
    }
};

// Lines of earlier output and a last row that holds text, with the cursor
// after it: the program starts on row R.
std::string earlier_output(int lines) {
    return "seq -f 'line %g' " + std::to_string(lines) + "; printf status; ";
}

struct PaneCase {
    const char* name;
    int columns;
    int rows;
    std::string before;
    std::string arguments;
    Expected expected;
};

TEST_F(Terminal, ScreensAsThePcShowsThem) {
    const std::vector<std::string> forty = help_rows_at_forty();
    const PaneCase cases[] = {
        {"help at the top, 80x25", 80, 25, "", "h", {{{1, help_box()}}, 0, 9}},
        {"help with standard input redirected", 80, 25, "", "h </dev/null", {{{1, help_box()}}, 0, 9}},
        {"help from the last row, 80x25", 80, 25, earlier_output(30), "h",
         {{{0, numbered_lines(17, 30)}, {15, help_box()}, {24, {"status"}}}, 0, 23}},
        {"help from the last row, 80x50", 80, 50, earlier_output(60), "h",
         {{{0, numbered_lines(22, 60)}, {40, help_box()}, {49, {"status"}}}, 0, 48}},
        {"help at 40 columns", 40, 25, "", "h",
         {{{0, std::vector<std::string>(forty.begin() + 2, forty.end())}}, 0, 23}},
        {"help near the top, 120x40", 120, 40, "echo hello; ", "h", {{{0, {"hello"}}, {2, help_box()}}, 0, 10}},
        {"help from the last row, 120x40", 120, 40, earlier_output(50), "h",
         {{{0, numbered_lines(22, 50)}, {30, help_box()}, {39, {"status"}}}, 0, 38}},
        {"help from the last row, 80x24", 80, 24, earlier_output(50), "h",
         {{{0, numbered_lines(37, 50)}, {14, {"status"}}, {15, help_box()}}, 0, 23}},
        {"result line", 80, 25, "echo hello; ", "1,30",
         {{{0, {"hello", "Delay time until standby, reset to 1 hour(s), 30 minute(s)."}}}, 0, 2}},
        {"output redirected", 80, 25, "echo hello; ", "h >/dev/null", {{{0, {"hello"}}}, 0, 1}},
    };
    for (const PaneCase& tested : cases) {
        SCOPED_TRACE(tested.name);
        Pane pane(tested.columns, tested.rows, tested.before, PROGRAM + " " + tested.arguments);
        pane.wait_for_end();
        pane.check(tested.expected, tested.rows);
    }
}

// The report is the system's own output: it starts at the screen's cursor,
// and the key prompt waits with the cursor hidden once the screen was used.
TEST_F(Terminal, ErrorReportAndKey) {
    Pane pane(80, 25, "echo hello; ", PROGRAM + " 99999");
    ASSERT_TRUE(pane.wait_for_text("Hit any key"));
    pane.tmux({"send-keys", "a"});
    pane.wait_for_end();
    std::vector<std::string> shown = pane.rows();
    EXPECT_EQ(shown[1], "");
    EXPECT_EQ(shown[2].rfind("Overflow in module LAPDOZER at address ", 0), 0u) << shown[2];
    EXPECT_EQ(shown[3], "");
    EXPECT_EQ(shown[4], "Hit any key to return to system");
    EXPECT_EQ(pane.cursor(), "1 0 5\n");
}

TEST_F(Terminal, SignalDuringTheKeyPromptShowsTheCursor) {
    // A folder where the state file should be: reading it fails after the
    // first item of the result line is on the screen.
    Pane pane(80, 25, "mkdir -p $XDG_STATE_HOME/lapdozer/bios-data-area; echo hello; ", PROGRAM);
    ASSERT_TRUE(pane.wait_for_text("Hit any key"));
    EXPECT_EQ(pane.cursor().substr(0, 1), "0");
    pane.tmux({"send-keys", "C-c"});
    pane.wait_for_end();
    std::vector<std::string> shown = pane.rows();
    EXPECT_EQ(shown[1], "Delay time until standby, set at");
    EXPECT_EQ(shown[2].rfind("Device I/O error in module LAPDOZER", 0), 0u) << shown[2];
    EXPECT_EQ(shown[4], "Hit any key to return to system");
    EXPECT_EQ(pane.cursor(), "1 31 4\n");
}

// Keys typed before the prompt appeared never end the wait; the key that
// does is not echoed, and the terminal is left in the mode it had.
TEST_F(Terminal, KeyPromptWaitsForAKeyTypedAfterIt) {
    Pane pane(80, 25, "stty -echo; before=$(stty -g); sleep 1; ",
              PROGRAM + " 40000,0; [ \"$(stty -g)\" = \"$before\" ] && echo same mode");
    pane.tmux({"send-keys", "xyz"});
    ASSERT_TRUE(pane.wait_for_text("Hit any key"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(pane.tmux({"capture-pane", "-p"}).find("same mode"), std::string::npos) << "the wait ended early";
    pane.tmux({"send-keys", "q"});
    pane.wait_for_end();
    std::vector<std::string> shown = pane.rows();
    size_t prompt = 0;
    while (prompt < shown.size() && shown[prompt].rfind("Hit any key", 0) != 0) ++prompt;
    ASSERT_LT(prompt + 1, shown.size());
    EXPECT_EQ(shown[prompt], "Hit any key to return to system");
    EXPECT_EQ(shown[prompt + 1], "same mode");
    EXPECT_EQ(pane.cursor().substr(0, 1), "1");
}

// With either standard handle redirected there is no prompt and no wait.
TEST_F(Terminal, NoKeyPromptWhenRedirected) {
    for (const char* redirection : {" </dev/null", " >$XDG_STATE_HOME.report"}) {
        SCOPED_TRACE(redirection);
        Pane pane(80, 25, "", "timeout 5 " + PROGRAM + " 40000,0" + redirection + "; echo status $?");
        pane.wait_for_end();
        std::string shown = pane.tmux({"capture-pane", "-p"});
        EXPECT_NE(shown.find("status 0"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Hit any key"), std::string::npos) << shown;
    }
}

}  // namespace
