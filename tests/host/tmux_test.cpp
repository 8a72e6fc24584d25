// The built program in a real terminal: tmux runs it in a pane of a given
// size after some earlier output, and the pane's rows and cursor afterwards
// must be what the PC screen would show.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/help_box.h"
#include "tests/host/program_runner.h"

namespace {

const std::string PROGRAM = LAPDOZER_BINARY;

// The help box's bytes as the terminal shows them: the double lines as their
// glyphs, or where the locale has none as ASCII.
std::string shown(const std::string& bytes, bool glyphs) {
    std::string text;
    for (char byte : bytes) {
        switch (byte) {
        case help_box::TOP_LEFT: text += glyphs ? "╔" : "+"; break;
        case help_box::TOP_RIGHT: text += glyphs ? "╗" : "+"; break;
        case help_box::BOTTOM_LEFT: text += glyphs ? "╚" : "+"; break;
        case help_box::BOTTOM_RIGHT: text += glyphs ? "╝" : "+"; break;
        case help_box::HORIZONTAL: text += glyphs ? "═" : "="; break;
        case help_box::VERTICAL: text += glyphs ? "║" : "|"; break;
        default: text += byte;
        }
    }
    return text;
}

// The help box at 80 columns, after its empty first line.
std::vector<std::string> help_box_rows(bool glyphs = true) {
    std::vector<std::string> rows;
    for (const help_box::Line& line : help_box::lines())
        rows.push_back(shown(line.left + line.middle + line.right, glyphs));
    return rows;
}

// At 40 columns each 68-byte item goes to a new line and wraps after 40.
std::vector<std::string> help_rows_at_forty() {
    std::vector<std::string> rows{""};
    for (const help_box::Line& line : help_box::lines()) {
        rows.push_back(shown(std::string(1, line.left), true));
        rows.push_back(shown(line.middle.substr(0, 40), true));
        rows.push_back(shown(line.middle.substr(40) + line.right, true));
    }
    return rows;
}

std::vector<std::string> numbered_lines(int first, int last) {
    std::vector<std::string> rows;
    for (int number = first; number <= last; ++number) rows.push_back("line " + std::to_string(number));
    return rows;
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
        folder_ = temporary_template("lapdozer-pane");
        if (mkdtemp(folder_.data()) == nullptr) throw std::runtime_error("no temporary folder");
        socket_ = folder_ + "/tmux";
        std::string state = folder_ + "/state";
        // The shell outlives a Ctrl-C that ends the program, to tell the end.
        std::string script = "trap true INT; export XDG_STATE_HOME=" + state + "; " + before + command +
                             "; tmux wait-for -S done; sleep 60";
        tmux({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), script});
    }
    ~Pane() {
        tmux({"kill-server"});
        command_output({"rm", "-rf", folder_});
    }

    std::string tmux(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"tmux", "-u", "-S", socket_, "-f", "/dev/null"});
        return command_output(arguments);
    }
    void wait_for_end() { tmux({"wait-for", "done"}); }
    // Waits until the pane's rows are as wanted, at most a few seconds.
    bool wait_until(const std::function<bool(const std::vector<std::string>&)>& wanted) {
        for (int round = 0; round < 100; ++round) {
            if (wanted(rows())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool wait_for_text(const std::string& text) {
        return wait_until([&text](const std::vector<std::string>& shown) {
            for (const std::string& row : shown)
                if (row.find(text) != std::string::npos) return true;
            return false;
        });
    }
    const std::string& folder() const { return folder_; }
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
        if (command_output({"sh", "-c", "command -v tmux"}).empty()) GTEST_SKIP() << "tmux is not installed";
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
        {"help at the top, 80x25", 80, 25, "", "h", {{{1, help_box_rows()}}, 0, 9}},
        {"help with standard input redirected", 80, 25, "", "h </dev/null", {{{1, help_box_rows()}}, 0, 9}},
        {"help with LANG=C", 80, 25, "unset LC_ALL; export LANG=C; ", "h", {{{1, help_box_rows(false)}}, 0, 9}},
        {"help from the last row, 80x25", 80, 25, earlier_output(30), "h",
         {{{0, numbered_lines(17, 30)}, {15, help_box_rows()}, {24, {"status"}}}, 0, 23}},
        {"help from the last row, 80x50", 80, 50, earlier_output(60), "h",
         {{{0, numbered_lines(22, 60)}, {40, help_box_rows()}, {49, {"status"}}}, 0, 48}},
        {"help at 40 columns", 40, 25, "", "h",
         {{{0, std::vector<std::string>(forty.begin() + 2, forty.end())}}, 0, 23}},
        {"help near the top, 120x40", 120, 40, "echo hello; ", "h", {{{0, {"hello"}}, {2, help_box_rows()}}, 0, 10}},
        {"help from the last row, 120x40", 120, 40, earlier_output(50), "h",
         {{{0, numbered_lines(22, 50)}, {30, help_box_rows()}, {39, {"status"}}}, 0, 38}},
        {"help from the last row, 80x24", 80, 24, earlier_output(50), "h",
         {{{0, numbered_lines(37, 50)}, {14, {"status"}}, {15, help_box_rows()}}, 0, 23}},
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

// After every way the program can end, the terminal is whole: the shell's
// output goes on right below the program's, the cursor shows, and a long
// output scrolls every row, the last one included.
TEST_F(Terminal, TerminalIsWholeAfterEveryEnd) {
    const std::string failing_state = "mkdir -p $XDG_STATE_HOME/lapdozer/bios-data-area; ";
    const std::string prompt = "Hit any key to return to system";
    struct EndCase {
        const char* name;
        std::string before;
        std::string arguments;
        std::string key;  // sent once the prompt shows; "" when there is none
        int signal;       // sent once the prompt shows, 0 for none
        std::string above;  // how the row above the shell's next line starts
        std::string next;   // the row that holds the shell's next line
    };
    const EndCase cases[] = {
        {"normal end", "", "h", "", 0, "╚", "after"},
        {"error without the prompt", "", "1e400 </dev/null", "", 0, "Overflow in module LAPDOZER", "after"},
        {"error, the prompt answered", "", "1e400", "a", 0, prompt, "after"},
        {"error after screen output, the prompt answered", failing_state, "", "a", 0, prompt, "after"},
        {"error, no position told, the prompt answered", failing_state + "export TERM=cons25; ", "", "a", 0,
         prompt, "after"},
        {"SIGINT at the prompt", failing_state, "", "C-c", 0, "", prompt + "after"},
        {"SIGQUIT at the prompt", failing_state + "ulimit -c 0; trap true QUIT; ", "", "C-\\", 0, "",
         prompt + "after"},
        {"SIGTERM at the prompt", failing_state, "", "", SIGTERM, "", prompt + "after"},
        {"SIGHUP at the prompt", failing_state, "", "", SIGHUP, "", prompt + "after"},
    };
    for (const EndCase& tested : cases) {
        SCOPED_TRACE(tested.name);
        // The program's number in a file, for the signals sent from here; the
        // shell's word on a signal that ended it goes elsewhere.
        Pane pane(80, 25, tested.before + "echo hello; ",
                  "{ sh -c 'echo $$ >$XDG_STATE_HOME.pid; exec " + PROGRAM + " " + tested.arguments +
                      "'; } 2>/dev/null; echo after; tmux wait-for -S shown; tmux wait-for go; seq 60");
        if (!tested.key.empty() || tested.signal != 0) {
            ASSERT_TRUE(pane.wait_for_text(prompt));
            if (!tested.key.empty()) pane.tmux({"send-keys", tested.key});
            if (tested.signal != 0) kill(std::stoi(read_file(pane.folder() + "/state.pid")), tested.signal);
        }
        pane.tmux({"wait-for", "shown"});
        std::vector<std::string> shown = pane.rows();
        size_t next = 1;
        while (next < shown.size() && shown[next].find("after") == std::string::npos) ++next;
        ASSERT_LT(next, shown.size());
        EXPECT_EQ(shown[next], tested.next);
        EXPECT_EQ(shown[next - 1].rfind(tested.above, 0), 0u) << shown[next - 1];
        EXPECT_EQ(pane.cursor(), "1 0 " + std::to_string(next + 1) + "\n");
        pane.tmux({"wait-for", "-S", "go"});
        pane.wait_for_end();
        shown = pane.rows();
        EXPECT_EQ(shown[22], "59");
        EXPECT_EQ(shown[23], "60");
        EXPECT_EQ(pane.cursor(), "1 0 24\n");
    }
}

// The last rows that hold anything are these; the capture leaves out blanks
// at the end of a row.
std::function<bool(std::vector<std::string>)> last_rows_are(std::vector<std::string> wanted) {
    for (std::string& row : wanted) row.erase(row.find_last_not_of(' ') + 1);
    return [wanted](std::vector<std::string> shown) {
        while (!shown.empty() && shown.back().empty()) shown.pop_back();
        return shown.size() >= wanted.size() &&
               std::equal(wanted.begin(), wanted.end(), shown.end() - static_cast<long>(wanted.size()));
    };
}

// Ctrl-Z at the key prompt gives the shell a whole terminal in its own
// modes; fg gives the program its modes back and shows the prompt again,
// and one key without echo ends the wait. In the background the program
// leaves the terminal alone until it is in the foreground again: the
// system stops it at its key read, or at the mode change for it.
TEST_F(Terminal, StopAtTheKeyPromptAndGoOn) {
    if (command_output({"sh", "-c", "command -v bash"}).empty()) GTEST_SKIP() << "bash is not installed";
    const std::string prompt = "Hit any key to return to system";
    enum class Stop { suspend_key, suspend_key_and_bg, started_in_background };
    struct StopCase {
        const char* name;
        std::string before;
        std::string arguments;
        bool cursor_hidden;  // while the prompt waits
        Stop stop;
    };
    const StopCase cases[] = {
        {"report only", "", "1e400", false, Stop::suspend_key},
        {"after screen output", "mkdir -p $XDG_STATE_HOME/lapdozer/bios-data-area; ", "", true, Stop::suspend_key},
        {"in the background between", "", "1e400", false, Stop::suspend_key_and_bg},
        {"started in the background", "", "1e400", false, Stop::started_in_background},
    };
    auto stopped_twice = [](const std::vector<std::string>& shown) {
        return std::count_if(shown.begin(), shown.end(),
                             [](const std::string& row) { return row.rfind("[1]+  Stopped ", 0) == 0; }) == 2;
    };
    std::string directory = PROGRAM.substr(0, PROGRAM.rfind('/'));
    for (const StopCase& tested : cases) {
        SCOPED_TRACE(tested.name);
        Pane pane(80, 25, "export PATH=" + directory + ":$PATH PS1='$ '; ", "exec bash --norc --noprofile -i -b");
        ASSERT_TRUE(pane.wait_until(last_rows_are({"$"})));
        std::string command = tested.before + "s=$(stty -g); echo hello; lapdozer " + tested.arguments;
        if (tested.stop == Stop::started_in_background) {
            pane.tmux({"send-keys", command + " &", "Enter"});
            ASSERT_TRUE(pane.wait_for_text("Stopped "));
            pane.tmux({"send-keys", "jobs -l", "Enter"});
            EXPECT_TRUE(pane.wait_for_text("Stopped (tty output)"));
        } else {
            pane.tmux({"send-keys", command, "Enter"});
            ASSERT_TRUE(pane.wait_for_text(prompt));
            pane.tmux({"send-keys", "C-z"});
            ASSERT_TRUE(
                pane.wait_until(last_rows_are({"[1]+  Stopped                 lapdozer " + tested.arguments, "$"})));
            EXPECT_EQ(pane.cursor().substr(0, 4), "1 2 ");
        }
        if (tested.stop == Stop::suspend_key_and_bg) {
            pane.tmux({"send-keys", "bg", "Enter"});
            ASSERT_TRUE(pane.wait_until(stopped_twice));
            pane.tmux({"send-keys", "jobs -l", "Enter"});
            EXPECT_TRUE(pane.wait_for_text("Stopped (tty input)"));
            std::vector<std::string> shown = pane.rows();
            EXPECT_EQ(std::count(shown.begin(), shown.end(), prompt), 1) << "drawn from the background";
        }
        pane.tmux({"send-keys", "seq 60", "Enter"});
        ASSERT_TRUE(pane.wait_until(last_rows_are({"59", "60", "$"})));
        pane.tmux({"send-keys", "fg", "Enter"});
        ASSERT_TRUE(pane.wait_until(last_rows_are({"$ fg", "lapdozer " + tested.arguments, prompt})));
        EXPECT_EQ(pane.cursor(), std::string(tested.cursor_hidden ? "0" : "1") + " 31 24\n");
        pane.tmux({"send-keys", "x"});
        EXPECT_TRUE(pane.wait_until(last_rows_are({prompt, "$"}))) << "the key did not end the wait";
        pane.tmux({"send-keys", "[ \"$(stty -g)\" = \"$s\" ] && echo same mode", "Enter"});
        EXPECT_TRUE(pane.wait_until(last_rows_are({"same mode", "$"})));
        pane.tmux({"send-keys", "seq 60", "Enter"});
        ASSERT_TRUE(pane.wait_until(last_rows_are({"59", "60", "$"})));
        EXPECT_EQ(pane.cursor(), "1 2 24\n");
    }
}

// Keys typed while an earlier command runs, before the program starts: the
// shell runs them byte for byte once the program has ended, and the screen
// is drawn all the same. The typed command writes its text to a file.
TEST_F(Terminal, KeysTypedAheadReachTheShell) {
    if (command_output({"sh", "-c", "command -v bash"}).empty()) GTEST_SKIP() << "bash is not installed";
    std::string directory = PROGRAM.substr(0, PROGRAM.rfind('/'));
    Pane pane(80, 25, "export PATH=" + directory + ":$PATH PS1='$ '; ", "exec bash --norc --noprofile -i");
    ASSERT_TRUE(pane.wait_until(last_rows_are({"$"})));
    pane.tmux({"send-keys", "cd " + pane.folder(), "Enter"});
    for (size_t count : {1u, 10u, 63u, 64u, 70u, 130u}) {
        std::string where = std::to_string(count) + " bytes";
        // "echo TEXT >t" and Enter make the count; one byte is Enter alone.
        std::string text = count > 9 ? std::string(count - 9, 'y') : "";
        std::string typed = count > 9 ? "echo " + text + " >t" : "";
        pane.tmux({"send-keys", "clear; rm -f t; sleep 0.3; lapdozer h; ls t 2>/dev/null | wc -l >n", "Enter"});
        pane.tmux({"send-keys", "-l", typed});
        pane.tmux({"send-keys", "Enter"});
        ASSERT_TRUE(pane.wait_for_text("this help screen.")) << where;
        ASSERT_TRUE(pane.wait_until([&](const std::vector<std::string>&) {
            return read_file(pane.folder() + "/n") == "0\n" &&
                   (count <= 9 || read_file(pane.folder() + "/t") == text + "\n");
        })) << where << "\n" << pane.tmux({"capture-pane", "-p"});
        ASSERT_TRUE(pane.wait_until(last_rows_are({"$"}))) << where << "\n" << pane.tmux({"capture-pane", "-p"});
        std::vector<std::string> shown = pane.rows();
        auto box_end = std::find_if(shown.begin(), shown.end(),
                                    [](const std::string& row) { return row.rfind("╚", 0) == 0; });
        ASSERT_NE(box_end, shown.end()) << where;
        // Below the box only the shell's prompt with the typed line, then
        // the prompt after it.
        std::vector<std::string> after(box_end + 1, shown.end());
        while (!after.empty() && after.back().empty()) after.pop_back();
        std::vector<std::string> expected{"$", "$"};
        if (count > 9) expected = {"$ " + typed.substr(0, 78), "$"};
        if (count > 9 && typed.size() > 78) expected.insert(expected.begin() + 1, typed.substr(78));
        EXPECT_EQ(after, expected) << where << "\n" << pane.tmux({"capture-pane", "-p"});
        unlink((pane.folder() + "/n").c_str());
    }
}

// Started in the background, the help screen waits for the foreground: the
// program stops before its first screen control, as a job stops that writes
// to a terminal set to stop it, again after bg, and draws after fg.
TEST_F(Terminal, ScreenControlWaitsForTheForeground) {
    if (command_output({"sh", "-c", "command -v bash"}).empty()) GTEST_SKIP() << "bash is not installed";
    std::string directory = PROGRAM.substr(0, PROGRAM.rfind('/'));
    Pane pane(80, 25, "export PATH=" + directory + ":$PATH PS1='$ '; ", "exec bash --norc --noprofile -i -b");
    ASSERT_TRUE(pane.wait_until(last_rows_are({"$"})));
    pane.tmux({"send-keys", "lapdozer h &", "Enter"});
    ASSERT_TRUE(pane.wait_for_text("Stopped"));
    pane.tmux({"send-keys", "bg", "Enter"});
    ASSERT_TRUE(pane.wait_until([](const std::vector<std::string>& shown) {
        return std::count_if(shown.begin(), shown.end(),
                             [](const std::string& row) { return row.find("Stopped") != std::string::npos; }) == 2;
    })) << pane.tmux({"capture-pane", "-p"});
    pane.tmux({"send-keys", "jobs -l", "Enter"});
    ASSERT_TRUE(pane.wait_for_text("Stopped (tty output)"));
    EXPECT_EQ(pane.tmux({"capture-pane", "-p"}).find("help screen"), std::string::npos) << "drawn from the background";
    pane.tmux({"send-keys", "fg", "Enter"});
    EXPECT_TRUE(pane.wait_for_text("this help screen.")) << pane.tmux({"capture-pane", "-p"});
    EXPECT_TRUE(pane.wait_until(last_rows_are({help_box_rows().back(), "$"}))) << pane.tmux({"capture-pane", "-p"});
    EXPECT_EQ(pane.cursor().substr(0, 1), "1");
}

// A run that waits for the state file's lock stops at once on Ctrl-Z, and
// after fg waits on and ends as usual.
TEST_F(Terminal, StopWhileWaitingForTheLock) {
    if (command_output({"sh", "-c", "command -v bash"}).empty()) GTEST_SKIP() << "bash is not installed";
    std::string directory = PROGRAM.substr(0, PROGRAM.rfind('/'));
    Pane pane(80, 25, "export PATH=" + directory + ":$PATH PS1='$ '; ", "exec bash --norc --noprofile -i");
    ASSERT_TRUE(pane.wait_until(last_rows_are({"$"})));
    pane.tmux(
        {"send-keys", "s=$(stty -g); f=$XDG_STATE_HOME/lapdozer/bios-data-area; mkdir -p ${f%/*}; : >$f", "Enter"});
    pane.tmux({"send-keys", "clear; flock $f sleep 3 & sleep 0.2; " + std::string(STOP_LAUNCHER) + " job 300000 " +
                                pane.folder() + "/stops " + PROGRAM,
               "Enter"});
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(pane.wait_for_text("Stopped "));
    std::chrono::duration<double> waited = std::chrono::steady_clock::now() - started;
    EXPECT_LT(waited.count(), 2.0) << "the stop waited for the lock";
    EXPECT_EQ(pane.tmux({"display", "-p", "#{scroll_region_lower} #{cursor_flag}"}), "24 1\n");
    pane.tmux({"send-keys", "fg", "Enter"});
    // The line goes on below the shell's, in its columns.
    EXPECT_TRUE(pane.wait_for_text("Delay time until standby, set at"));
    EXPECT_TRUE(pane.wait_for_text("                                 0 hour(s), 0 minute(s)."));
    ASSERT_TRUE(pane.wait_until(last_rows_are({"$"})));
    pane.tmux({"send-keys", "[ \"$(stty -g)\" = \"$s\" ] && echo same mode", "Enter"});
    EXPECT_TRUE(pane.wait_until(last_rows_are({"same mode", "$"})));
}

// Where the program was when a stop was sent, from the launcher's log.
std::string stopped_in(const std::string& call) {
    if (call == "running") return "running";
    if (call == std::to_string(SYS_poll) || call == std::to_string(SYS_ppoll)) return "the position's wait";
    if (call == std::to_string(SYS_read)) return "the key's wait";
    return "system call " + call;
}

// The first system call of a process and its first argument, as
// /proc/PID/syscall tells them.
std::string system_call_of(const std::string& process) {
    std::ifstream file("/proc/" + process + "/syscall");
    std::string number;
    std::string first;
    file >> number >> first;
    return number + " " + first;
}

// A key that sends several bytes ends the prompt with all of them: the
// shell's next line holds only what is typed after it.
TEST_F(Terminal, KeyOfSeveralBytesEndsThePromptWhole) {
    if (command_output({"sh", "-c", "command -v bash"}).empty()) GTEST_SKIP() << "bash is not installed";
    std::string directory = PROGRAM.substr(0, PROGRAM.rfind('/'));
    Pane pane(80, 25, "export PATH=" + directory + ":$PATH PS1='$ '; ", "exec bash --norc --noprofile -i");
    ASSERT_TRUE(pane.wait_until(last_rows_are({"$"})));
    const std::string pid_file = pane.folder() + "/pid";
    for (const char* key : {"Up", "F1", "Home", "F12", "é"}) {
        unlink(pid_file.c_str());
        pane.tmux({"send-keys", "clear; sh -c 'echo $$ >" + pid_file + "; exec lapdozer 40000'", "Enter"});
        ASSERT_TRUE(pane.wait_until(last_rows_are({"Hit any key to return to system"}))) << key;
        // The key is sent when the program waits for it, since the keys
        // typed before are thrown away.
        std::string process = read_file(pid_file);
        process = process.substr(0, process.find('\n'));
        bool waiting = false;
        for (int round = 0; round < 1000 && !waiting; ++round) {
            waiting = system_call_of(process) == std::to_string(SYS_read) + " 0x0";
            if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(waiting) << key;
        pane.tmux({"send-keys", key});
        ASSERT_TRUE(pane.wait_until(last_rows_are({"Hit any key to return to system", "$"})))
            << key << "\n" << pane.tmux({"capture-pane", "-p"});
        pane.tmux({"send-keys", "echo done", "Enter"});
        EXPECT_TRUE(pane.wait_until(last_rows_are({"Hit any key to return to system", "$ echo done", "done", "$"})))
            << key << "\n" << pane.tmux({"capture-pane", "-p"});
    }
}

struct StopSweep {
    const char* name;
    const char* launcher;  // how the launcher stops: at-once or job
    const char* run;       // what the program does: report, or screen output and report
    int first;             // microseconds after the start
    int last;
    int step;
};

void PrintTo(const StopSweep& sweep, std::ostream* out) { *out << sweep.name; }

class StopSweepTest : public Terminal, public testing::WithParamInterface<StopSweep> {};

// Ctrl-Z at any moment of a run that reports an error at the terminal: the
// start, the cursor-position request and its answer, the drawing, the
// report and the wait for a key; the launcher of the program stops at once,
// as "sh -c" does, or after the program, as a shell does with its job.
// While the program is stopped, nothing more of it reaches the terminal:
// below the shell's word of the stop there is only what the shell writes.
// Then and after fg and a key have ended the program, the terminal's scroll
// region is whole, its cursor shows, its modes are as before and the
// shell's line holds only what was typed.
TEST_P(StopSweepTest, StopAnywhereLeavesTheTerminalWhole) {
    if (command_output({"sh", "-c", "command -v bash"}).empty()) GTEST_SKIP() << "bash is not installed";
    const StopSweep& sweep = GetParam();
    std::string launcher = STOP_LAUNCHER;
    std::string path = PROGRAM.substr(0, PROGRAM.rfind('/')) + ":" + launcher.substr(0, launcher.rfind('/'));
    Pane pane(80, 25, "export PATH=" + path + ":$PATH PS1='$ '; ", "exec bash --norc --noprofile -i");
    ASSERT_TRUE(pane.wait_until(last_rows_are({"$"})));
    const std::string log = pane.folder() + "/stops";
    const bool screen_output = std::string(sweep.run) == "screen";
    // A folder where the state file should be: the result line's first item
    // is on the screen when reading the file fails.
    pane.tmux({"send-keys", "cd " + pane.folder() + "; s=$(stty -g)" +
                                (screen_output ? "; mkdir -p $XDG_STATE_HOME/lapdozer/bios-data-area" : ""),
               "Enter"});
    const std::string check = "[ \"$(stty -g)\" = \"$s\" ] && echo same mode";
    auto terminal_whole = [&pane, &check](const std::string& where) {
        EXPECT_EQ(pane.tmux({"display", "-p", "#{scroll_region_upper} #{scroll_region_lower} #{cursor_flag}"}),
                  "0 24 1\n")
            << where;
        pane.tmux({"send-keys", check, "Enter"});
        EXPECT_TRUE(pane.wait_until(last_rows_are({"same mode", "$"}))) << where;
    };
    const std::string command = std::string("stop_launcher ") + sweep.launcher + " ";
    const std::string arguments = screen_output ? "" : " 40000";
    int stops = 0;
    for (int delay = sweep.first; delay <= sweep.last; delay += sweep.step, ++stops) {
        std::string where = std::to_string(delay) + " microseconds";
        // The screen is cleared first, so that the last stop's lines are not
        // taken for this one's.
        pane.tmux({"send-keys", "clear", "Enter"});
        ASSERT_TRUE(pane.wait_until([](std::vector<std::string> shown) {
            return !shown.empty() && shown[0] == "$" &&
                   std::all_of(shown.begin() + 1, shown.end(), [](const std::string& row) { return row.empty(); });
        })) << where;
        const std::string started = command + std::to_string(delay) + " stops lapdozer" + arguments;
        pane.tmux({"send-keys", started, "Enter"});
        ASSERT_TRUE(pane.wait_for_text("Stopped")) << where;
        ASSERT_TRUE(pane.wait_until([](std::vector<std::string> shown) {
            while (!shown.empty() && shown.back().empty()) shown.pop_back();
            return !shown.empty() && shown.back() == "$";
        })) << where << "\n" << pane.tmux({"capture-pane", "-p"});
        terminal_whole(where + ", stopped");
        std::vector<std::string> shown = pane.rows();
        while (!shown.empty() && shown.back().empty()) shown.pop_back();
        auto stopped = std::find_if(shown.rbegin(), shown.rend(),
                                    [](const std::string& row) { return row.rfind("[1]+  Stopped ", 0) == 0; });
        ASSERT_NE(stopped, shown.rend()) << where;
        EXPECT_EQ(*stopped, "[1]+  Stopped                 " + started) << where;
        EXPECT_EQ(std::vector<std::string>(stopped.base(), shown.end()),
                  (std::vector<std::string>{"$ " + check, "same mode", "$"}))
            << where << "\n" << pane.tmux({"capture-pane", "-p"});
        pane.tmux({"send-keys", "fg", "Enter"});
        std::string line;
        std::istringstream lines(read_file(log));
        for (int index = 0; index <= stops; ++index) std::getline(lines, line);
        std::string process = line.substr(0, line.find(' '));
        // The key is sent when the program waits for it, since the keys
        // typed before are thrown away.
        bool waiting = false;
        for (int round = 0; round < 1000 && !waiting; ++round) {
            waiting = system_call_of(process) == std::to_string(SYS_read) + " 0x0";
            if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(waiting) << where << ", in system call " << system_call_of(process) << "\n"
                             << read_file("/proc/" + process + "/status").substr(0, 200)
                             << pane.tmux({"capture-pane", "-p"});
        pane.tmux({"send-keys", "x"});
        ASSERT_TRUE(pane.wait_until(last_rows_are({"Hit any key to return to system", "$"}))) << where;
        terminal_whole(where + ", ended");
    }
    std::map<std::string, int> places;
    std::istringstream lines(read_file(log));
    for (std::string line; std::getline(lines, line);) ++places[stopped_in(line.substr(line.find(' ') + 1))];
    std::cout << stops << " stops, each held\n";
    for (const auto& [place, count] : places) std::cout << count << " stopped in " << place << "\n";
}

// The first three milliseconds take the start, the request and its answer,
// the drawing and the report, a few hundred microseconds each.
const StopSweep SWEEPS[] = {
    {"AtOnceFrom0To490", "at-once", "report", 0, 490, 10},
    {"AtOnceFrom500To990", "at-once", "report", 500, 990, 10},
    {"AtOnceFrom1000To1490", "at-once", "report", 1000, 1490, 10},
    {"AtOnceFrom1500To1990", "at-once", "report", 1500, 1990, 10},
    {"AtOnceFrom2000To2490", "at-once", "report", 2000, 2490, 10},
    {"AtOnceFrom2500To2990", "at-once", "report", 2500, 2990, 10},
    {"AtOnceKeyWait", "at-once", "report", 3000, 43000, 5000},
    {"AtOnceScreenOutput", "at-once", "screen", 0, 2990, 30},
    {"JobFrom0To490", "job", "report", 0, 490, 10},
    {"JobFrom500To990", "job", "report", 500, 990, 10},
    {"JobFrom1000To1490", "job", "report", 1000, 1490, 10},
    {"JobFrom1500To1990", "job", "report", 1500, 1990, 10},
    {"JobFrom2000To2490", "job", "report", 2000, 2490, 10},
    {"JobFrom2500To2990", "job", "report", 2500, 2990, 10},
    {"JobKeyWait", "job", "report", 3000, 43000, 5000},
    {"JobScreenOutput", "job", "screen", 0, 2990, 30},
};

INSTANTIATE_TEST_SUITE_P(Stops, StopSweepTest, testing::ValuesIn(SWEEPS),
                         [](const testing::TestParamInfo<StopSweep>& tested) { return tested.param.name; });

}  // namespace
