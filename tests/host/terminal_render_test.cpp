// The host display's terminal bytes fed into a real terminal emulator
// (libvterm) of the display's size: what it shows and where its cursor
// stands must be what the screen wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iconv.h>
#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/host/host.h"
#include "platform/host/terminal.h"
#include "platform/video_memory.h"
#include "runtime/console/console.h"
#include "runtime/console/screen.h"
#include "tests/case_name.h"
#include "tests/help_box.h"
#include "tests/host/process_state.h"
#include "tests/host/program_runner.h"
#include "tests/host/terminal_emulator.h"

namespace {

// The value points into the string passed in, so a temporary string must live as long as the value
// is used: here each text() call stands inside the print call. The length is cut to 16 bits, so an
// item must stay below 65536 bytes.
StringValue text(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size())};
}

// The help screen, item by item as the command prints it.
void help_screen() {
    print_text_line({});
    for (const help_box::Line& line : help_box::lines()) {
        print_text(text(std::string(1, line.left)));
        print_text(text(line.middle));
        print_text_line(text(std::string(1, line.right)));
    }
}

// The pieces of text hold no blanks beside the numbers, so the spacing around 1 and 30 is up to
// print_integer().
void result_line() {
    print_text(text("Delay time until standby, reset to"));
    print_integer(1);
    print_text(text("hour(s),"));
    print_integer(30);
    print_text_line(text("minute(s)."));
}

// The first two items alone fill 400 cells, at least five rows of 80, so a start on row 23 of 25
// has to scroll.
void long_items() {
    print_text(text(std::string(100, 'x')));
    print_text(text(std::string(300, 'y')));
    print_text_line(text("end"));
}

void control_codes() {
    // The literal is split after \x07 because a hex escape takes every hex digit that follows:
    // "\x07c" would be the single byte 0x7C. The other splits before c, d, a or C serve the same
    // end.
    print_text(text("ab\x07" "c\td\tend of tabs"));
    print_text_line(text("\x1e\x1e\x1eup\x1f\x1f" "down\x1d\x1d\x1dleft\x1c\x1c\x1cright"));
    // At 80 columns the w's fill a whole row, so the cursor-right code and the R after it are
    // handled at the right edge.
    print_text(text(std::string(80, 'w') + "\x1c" "R"));
    print_text(text("\x0b" "home\x1d\x1e" "at top\x0d\x0a" "CRLF\x0a" "LF"));
    print_text(text("\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\rbottom\x1f\x1f" "stays"));
    print_text(text(std::string(75, ' ') + "\t|"));
}

void form_feed() {
    print_text(text("before\x0c" "after the clear\r\n\r\n"));
    // At 80 columns the cursor stands in the last column after 79 letters; two moves to the right
    // then have to pass the edge before the z.
    print_text(text(std::string(79, 'f') + "\x1c\x1c" "z"));
}

void every_byte() {
    std::string all;
    // Form feed is left out because it clears the screen and would wipe out what the bytes before
    // it drew. Byte 0 stays in: text() passes a length, so it doesn't end the item.
    for (int byte = 0; byte < 256; ++byte)
        if (byte != 0x0C) all += static_cast<char>(byte);
    print_text(text(all));
    print_text_line(text(all));
}

// One screen to draw and the terminal to draw it on. The size applies both to the terminal
// described to the host and to the emulator that shows the result.
struct RenderCase {
    const char* name;
    const char* terminal_type;
    uint16_t rows;
    uint16_t columns;
    int16_t start_row;  // from 0; -1: no position told
    int16_t start_column;
    // True only with a known start position: draw_prior_content() casts the start row and column
    // to unsigned bytes, which would turn -1 into 255.
    bool prior_content;
    std::function<void()> print;
};

// GoogleTest calls this to name the parameter in its messages; without it the struct would be
// shown as raw bytes.
void PrintTo(const RenderCase& tested, std::ostream* out) { *out << tested.name; }

// Standard output kept in memory while a test runs.
class CapturedOutput {
public:
    CapturedOutput() : descriptor(memfd_create("terminal", 0)) { host::set_output_descriptor(descriptor); }
    ~CapturedOutput() {
        host::set_output_descriptor(1);
        close(descriptor);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    bool ready() const { return descriptor >= 0; }
    // Flushes the program's output and returns all it wrote so far.
    std::string written() {
        host::flush_output();
        std::string bytes(static_cast<size_t>(lseek(descriptor, 0, SEEK_END)), '\0');
        pread(descriptor, bytes.data(), bytes.size(), 0);
        return bytes;
    }

private:
    int descriptor;
};

class Rendered : public testing::TestWithParam<RenderCase> {
protected:
    void SetUp() override { ASSERT_TRUE(output.ready()); }
    CapturedOutput output;
};

// Every cell holds a letter of its row, so that what the program leaves
// alone shows too.
void draw_prior_content(const RenderCase& tested) {
    // The video memory has 43 or 50 rows when the terminal has exactly that many, otherwise 25,
    // and 40 or 80 columns. Cells are placed by this width: row 2 at 80 columns starts at cell
    // 160.
    uint8_t rows = tested.rows == 43 || tested.rows == 50 ? static_cast<uint8_t>(tested.rows) : 25;
    uint8_t columns = tested.columns == 40 ? 40 : 80;
    for (uint8_t row = 0; row < rows; ++row) {
        // All but the terminal's last cell, which one without the newline
        // glitch can't show without scrolling.
        uint8_t count = row == rows - 1 ? static_cast<uint8_t>(columns - 1) : columns;
        std::string cells(count, static_cast<char>('A' + row % 26));
        platform::write_video_cells(static_cast<uint16_t>(row * columns),
                                    reinterpret_cast<const uint8_t*>(cells.data()), count, 0x07);
    }
    // The video cursor goes where the terminal is said to have its own, so that drawing starts
    // from the same place on both sides.
    platform::set_cursor_position(static_cast<uint8_t>(tested.start_row),
                                  static_cast<uint8_t>(tested.start_column));
}

// An xterm that can neither set a scroll region nor delete and insert lines:
// the text window is drawn again on each scroll.
constexpr const char* NO_SCROLLING = "xterm-no-scrolling";

void compile_no_scrolling_entry() {
    static struct Folder {
        std::string path;
        ~Folder() {
            if (!path.empty()) std::filesystem::remove_all(path);
        }
    } folder;
    if (!folder.path.empty()) return;
    std::string name = temporary_template("lapdozer-terminfo");
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder.path = name;
    std::string source = folder.path + "/entry";
    std::string command = "{ echo '" + std::string(NO_SCROLLING) +
                          "|xterm without scrolling,'; echo ' csr@, dl1@, il1@, dl@, il@, indn@, rin@, ri@,'; "
                          "echo ' use=xterm-256color,'; } >" + source + " && tic -o " + folder.path + " " + source;
    ASSERT_EQ(system(command.c_str()), 0);
    setenv("TERMINFO", folder.path.c_str(), 1);
}

TEST_P(Rendered, TerminalShowsTheCells) {
    const RenderCase& tested = GetParam();
    if (std::string(tested.terminal_type) == NO_SCROLLING) compile_no_scrolling_entry();
    host::attach_terminal({tested.terminal_type, tested.rows, tested.columns, tested.start_row,
                           tested.start_column, "UTF-8", false});
    if (tested.prior_content) draw_prior_content(tested);
    console_start();
    console.output_redirected = false;
    prepare_string_area();
    tested.print();
    screen_end();
    std::string bytes = output.written();

    Emulator terminal(tested.rows, tested.columns);
    if (tested.start_row < 0) {
        // The terminal's cursor, which it did not tell: on its last row.
        terminal.feed("\x1b[" + std::to_string(tested.rows) + ";1H");
    }
    terminal.feed(bytes);

    // Drawn relative to a cursor that the terminal did not tell, the text
    // window's bottom row is the terminal's last row.
    int offset = tested.start_row < 0 ? tested.rows - (screen.screen_rows - 1) : 0;
    int rows = tested.start_row < 0 ? screen.screen_rows - 1 : screen.screen_rows;
    int width = screen.line_width;
    for (int row = 0; row < rows; ++row) {
        std::string expected;
        for (int column = 0; column < width; ++column) {
            VTermScreenCell cell = terminal.cell(row + offset, column);
            uint16_t stored = host::display_cell(row, column);
            expected += utf8(host::CP437_UNICODE[stored & 0xFF]);
            EXPECT_EQ(stored >> 8, 0x07) << "row " << row << " column " << column;
            EXPECT_FALSE(cell.attrs.bold || cell.attrs.reverse || cell.attrs.underline) << row << "," << column;
        }
        EXPECT_EQ(terminal.row_text(row + offset, width), expected) << "row " << row;
    }
    VTermPos cursor = terminal.cursor();
    EXPECT_EQ(cursor.row, screen.cursor_row - 1 + offset);
    EXPECT_EQ(cursor.col, std::min(screen.cursor_column - 1, width - 1));
    EXPECT_TRUE(terminal.cursor_visible);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Rendered,
    testing::Values(
        RenderCase{"help, near the top", "xterm-256color", 25, 80, 2, 0, true, help_screen},
        RenderCase{"help, from the last row", "xterm-256color", 25, 80, 24, 5, true, help_screen},
        RenderCase{"help, 40 columns", "xterm-256color", 25, 40, 20, 0, true, help_screen},
        RenderCase{"help, 50 rows", "xterm-256color", 50, 80, 49, 0, true, help_screen},
        RenderCase{"help, 43 rows", "tmux-256color", 43, 80, 40, 0, true, help_screen},
        RenderCase{"help, vt100 with padding", "vt100", 25, 80, 23, 0, true, help_screen},
        RenderCase{"help, no scroll region", "ansi", 25, 80, 23, 0, true, help_screen},
        RenderCase{"help, dumb terminal", "dumb", 25, 80, -1, -1, false, help_screen},
        RenderCase{"help, no position told", "xterm-256color", 25, 80, -1, -1, false, help_screen},
        // Cursor-down stops at the bottom row of these; drawn relative, the
        // lines must scroll all the same.
        RenderCase{"help, pcansi", "pcansi", 25, 80, -1, -1, false, help_screen},
        RenderCase{"help, cons25", "cons25", 25, 80, -1, -1, false, help_screen},
        RenderCase{"help, ansi, no position told", "ansi", 25, 80, -1, -1, false, help_screen},
        RenderCase{"long items, pcansi", "pcansi", 25, 80, -1, -1, false, long_items},
        RenderCase{"control codes, cons25", "cons25", 25, 80, -1, -1, false, control_codes},
        RenderCase{"result line", "xterm-256color", 25, 80, 10, 0, true, result_line},
        RenderCase{"long items at the bottom", "xterm-256color", 25, 80, 23, 0, true, long_items},
        RenderCase{"long items, dumb terminal", "dumb", 25, 80, -1, -1, false, long_items},
        RenderCase{"control codes", "xterm-256color", 25, 80, 3, 0, true, control_codes},
        RenderCase{"control codes, 40 columns", "xterm-256color", 25, 40, 3, 0, true, control_codes},
        RenderCase{"control codes, no scroll region", "ansi", 25, 80, 3, 0, true, control_codes},
        RenderCase{"control codes, vt100", "vt100", 25, 80, 3, 0, true, control_codes},
        RenderCase{"form feed", "xterm-256color", 25, 80, 12, 0, true, form_feed},
        RenderCase{"form feed, 50 rows", "tmux-256color", 50, 80, 12, 0, true, form_feed},
        RenderCase{"every byte", "xterm-256color", 25, 80, 5, 0, true, every_byte},
        RenderCase{"every byte, no scroll region", "ansi", 25, 80, 5, 0, true, every_byte},
        RenderCase{"help, drawn again on scrolls", NO_SCROLLING, 25, 80, 23, 0, true, help_screen},
        RenderCase{"long items, drawn again on scrolls", NO_SCROLLING, 25, 80, 23, 0, true, long_items}),
    CaseName());

void write_row(uint8_t row, const std::string& cells) {
    platform::write_video_cells(static_cast<uint16_t>(row * 80), reinterpret_cast<const uint8_t*>(cells.data()),
                                static_cast<uint8_t>(cells.size()), 0x07);
}

// The terminal is drawn from the cells as they stand at the flush: a cell
// written again before it is sent once, and the rows go out top first.
TEST(Flush, DrawsTheCellsAsTheyStand) {
    CapturedOutput output;
    ASSERT_TRUE(output.ready());
    host::attach_terminal({"xterm-256color", 25, 80, 2, 0, "UTF-8", false});
    write_row(9, "first draft");
    write_row(9, "final text!");
    write_row(3, "row three");
    platform::set_cursor_position(9, 11);
    std::string bytes = output.written();

    EXPECT_EQ(bytes.find("first"), std::string::npos);
    size_t three = bytes.find("row three");
    size_t final_text = bytes.find("final text!");
    ASSERT_NE(three, std::string::npos);
    ASSERT_NE(final_text, std::string::npos);
    EXPECT_LT(three, final_text);
    Emulator terminal(25, 80);
    terminal.feed("\x1b[3;1H");  // where the terminal told its cursor was
    terminal.feed(bytes);
    EXPECT_EQ(terminal.row_text(9, 12), "final text! ");
    EXPECT_EQ(terminal.row_text(3, 10), "row three ");
    EXPECT_EQ(terminal.cursor().row, 9);
    EXPECT_EQ(terminal.cursor().col, 11);
}

// What the screen prints from the last row scrolls up and out of the top as
// on any terminal: every line reaches the terminal before the scroll that
// moves it, so the terminal's history holds each line once, in order.
class ScrolledOff : public testing::TestWithParam<const char*> {};

TEST_P(ScrolledOff, EveryLineReachesTheHistory) {
    CapturedOutput output;
    ASSERT_TRUE(output.ready());
    bool told = std::string(GetParam()) == "xterm-256color";
    host::attach_terminal({GetParam(), 25, 80, static_cast<int16_t>(told ? 24 : -1), static_cast<int16_t>(told ? 0 : -1),
                           "UTF-8", false});
    console_start();
    console.output_redirected = false;
    prepare_string_area();
    constexpr int LINES = 40;
    for (int line = 1; line <= LINES; ++line) {
        std::string number = (line < 10 ? "line 0" : "line ") + std::to_string(line);
        print_text_line(text(number));
    }
    screen_end();

    Emulator terminal(25, 80);
    terminal.feed("\x1b[25;1H");
    terminal.feed(output.written());
    std::vector<std::string> rows = terminal.history;
    for (int row = 0; row < 25; ++row) rows.push_back(terminal.row_text(row, 80));
    std::vector<int> numbers;
    for (const std::string& row : rows)
        if (row.starts_with("line ")) numbers.push_back(std::stoi(row.substr(5, 2)));
    std::vector<int> expected;
    for (int line = 1; line <= LINES; ++line) expected.push_back(line);
    EXPECT_EQ(numbers, expected);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScrolledOff, testing::Values("xterm-256color", "dumb", "pcansi"));

TEST(Glyphs, CodePage437AgreesWithIconv) {
    // The explicit byte order keeps iconv from writing a byte-order mark first, and lets the
    // result be read directly as a char32_t on a little-endian machine.
    iconv_t converter = iconv_open("UTF-32LE", "IBM437");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    // Below 0x20 iconv gives control codes, while the screen has glyphs there, such as the face
    // for 0x01.
    for (int byte = 0x20; byte < 0x100; ++byte) {
        if (byte == 0x7F) continue;  // iconv keeps DEL as a control; the screen shows a house
        char in = static_cast<char>(byte);
        char32_t out = 0;
        // iconv() moves both pointers and lowers both counts, so they are set anew for each byte.
        char* in_at = &in;
        char* out_at = reinterpret_cast<char*>(&out);
        size_t in_left = 1, out_left = sizeof out;
        ASSERT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), static_cast<size_t>(-1)) << byte;
        EXPECT_EQ(host::CP437_UNICODE[byte], out) << byte;
    }
    iconv_close(converter);
}

// A character that the codeset has is shown as itself, such as 0x82 in Latin-1. Otherwise line
// drawing falls back to =, -, | and +, and other characters to a question mark. An unknown codeset
// is treated like ASCII.
TEST(Glyphs, Codesets) {
    struct {
        const char* codeset;
        uint8_t byte;
        std::string shown;
    } cases[] = {
        {"UTF-8", 0xC9, "\xE2\x95\x94"},   {"UTF-8", 0x00, " "},        {"UTF-8", 0x01, "\xE2\x98\xBA"},
        {"UTF-8", 0x7F, "\xE2\x8C\x82"},   {"UTF-8", 0xFF, "\xC2\xA0"}, {"utf8", 0x82, "\xC3\xA9"},
        {"ISO-8859-1", 0x82, "\xE9"},      {"ISO-8859-1", 0xCD, "="},   {"ISO-8859-1", 0xBA, "|"},
        {"ISO-8859-1", 0xC9, "+"},         {"ISO-8859-1", 0xFB, "?"},   {"ANSI_X3.4-1968", 0x41, "A"},
        {"ANSI_X3.4-1968", 0xCD, "="},     {"ANSI_X3.4-1968", 0xBC, "+"}, {"ANSI_X3.4-1968", 0xC5, "+"},
        {"ANSI_X3.4-1968", 0xB3, "|"},     {"ANSI_X3.4-1968", 0xDB, "?"},
        {"ISO-8859-15", 0x82, "\xE9"},     {"no such codeset", 0x41, "A"},
        {"no such codeset", 0xC4, "-"},    {"no such codeset", 0xBA, "|"}, {"no such codeset", 0x82, "?"},
    };
    for (const auto& tested : cases) {
        host::Glyph table[256];
        host::make_glyphs(table, tested.codeset);
        const host::Glyph& glyph = table[tested.byte];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(glyph.bytes), glyph.length), tested.shown)
            << tested.codeset << " " << int(tested.byte);
    }
}

}  // namespace

namespace {

// The help screen drawn from the last row of a terminal at the descriptor,
// which sets the scroll region and hides the cursor, and sent; with the
// screen's end, the same buffer gives both back again.
void help_screen_on(int descriptor, bool ended = false) {
    dup2(descriptor, 1);
    host::attach_terminal({"xterm-256color", 25, 80, 24, 0, "UTF-8", false});
    console_start();
    console.output_redirected = false;
    prepare_string_area();
    help_screen();
    if (ended) screen_end();
    host::flush_output();
}

// A signal that ends the program while the cursor is hidden and the scroll
// region set: the terminal gets its whole screen as region and its cursor back.
TEST(Signals, EndingSignalPutsTheTerminalBack) {
    int bytes[2];
    ASSERT_EQ(pipe(bytes), 0);
    pid_t child = fork();
    if (child == 0) {
        help_screen_on(bytes[1]);
        raise(SIGTERM);
        _exit(0);
    }
    // The parent's write end must be closed, or read_all() would wait forever for the end of the
    // pipe. Reading comes before waitpid() so that a child with much to write can't block on a
    // full pipe.
    close(bytes[1]);
    std::string written = read_all(bytes[0]);
    close(bytes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    // Saves the cursor, sets the region to all 25 rows, restores the cursor, since setting a
    // region moves it, and shows it. The escapes are split because "\x1b7" would be read as one
    // hex number.
    const std::string restore = "\x1b" "7\x1b[1;25r\x1b" "8\x1b[?12l\x1b[?25h";
    ASSERT_GT(written.size(), restore.size());
    EXPECT_EQ(written.substr(written.size() - restore.size()), restore);
    // The region had really been narrowed to rows 1 to 24, so the bytes at the end had something
    // to undo.
    EXPECT_NE(written.find("\x1b[1;24r"), std::string::npos);
}

// The help screen sent to a pipe that is full, ended by SIGTERM while its
// write waits.
void signal_during_a_write(bool ended) {
    int bytes[2];
    ASSERT_EQ(pipe(bytes), 0);
    // The pipe is full before the program writes, so that its write waits.
    ASSERT_EQ(fcntl(bytes[1], F_SETFL, O_NONBLOCK), 0);
    std::string filler;
    const std::string block(4096, 'f');
    for (ssize_t put; (put = write(bytes[1], block.data(), block.size())) > 0;)
        filler.append(block, 0, static_cast<size_t>(put));
    ASSERT_EQ(fcntl(bytes[1], F_SETFL, 0), 0);
    pid_t child = fork();
    if (child == 0) {
        help_screen_on(bytes[1], ended);
        _exit(0);
    }
    close(bytes[1]);
    const std::string writing = std::to_string(SYS_write);
    for (int round = 0; round < 2000 && system_call_of(child) != writing; ++round) usleep(1000);
    EXPECT_EQ(system_call_of(child), writing);
    kill(child, SIGTERM);
    // The handler resets itself to the default action as it starts; only
    // then may the pipe take bytes again, or the waiting write would go on
    // before the handler runs.
    for (int round = 0; round < 2000 && catches_signal(child, SIGTERM); ++round) usleep(1000);
    std::string written = read_all(bytes[0]);
    close(bytes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(written, filler + "\x1b" "7\x1b[1;25r\x1b" "8\x1b[?12l\x1b[?25h");
}

// A signal that ends the program while the help screen waits to be written
// to a terminal that takes nothing: the scroll region and the cursor that
// the bytes on their way change are given back all the same, also when the
// buffer's own end gives them back.
TEST(Signals, SignalDuringAWriteUndoesWhatTheWriteChanges) {
    for (bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "the buffer ends whole" : "the buffer ends changed");
        signal_during_a_write(ended);
    }
}

}  // namespace
