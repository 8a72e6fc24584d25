// The screen model on the video double: cells, cursor and the BIOS calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/double/platform_double.h"
#include "runtime/console/console.h"
#include "runtime/console/screen.h"

namespace {

using platform_double::state;

// A display as the BIOS reports it at start-up.
struct Display {
    // The defaults describe a VGA display of 80 by 25 with the cursor in the top left corner,
    // which is what start({}) sets up. The tests fill the fields by position, so their order
    // matters.
    uint8_t mode = 3;
    uint8_t columns = 80;
    bool ega = true;
    bool vga = true;
    uint8_t font_rows = 25;
    uint8_t cursor_row = 0;  // from 0, as the BIOS counts
    uint8_t cursor_column = 0;
};

// Puts the display into the double between the reset and console_start, which takes its geometry
// and cursor from there. Both handles are at the console, so that output goes to the screen and
// not to state.output.
void start(const Display& display) {
    platform_double::reset();
    state.output_information = platform_double::CONSOLE;
    state.input_information = platform_double::CONSOLE;
    state.video.mode = display.mode;
    state.video.columns = display.columns;
    state.video.ega = display.ega;
    state.video.vga = display.vga;
    state.video.font_rows = display.font_rows;
    state.video.cursor_row = display.cursor_row;
    state.video.cursor_column = display.cursor_column;
    console_start();
    prepare_string_area();
}

// The value points into the string and does not own the bytes, so it is good only while the string
// lives. A temporary passed within a single print call lasts long enough.
StringValue text(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size())};
}

// Goes straight to the screen model, without the fit rule and the block writes that items printed
// through print_text meet. The cast keeps bytes above 127 from becoming negative where char is
// signed.
void write_bytes(const std::string& bytes) {
    for (char byte : bytes) screen_write_byte(static_cast<uint8_t>(byte));
}

// A row as the test writes it: untouched cells are dots, trailing dots left
// out.
std::string shown(int row) {
    // In an untouched row nothing but dots is found, npos plus 1 wraps to 0 and the result is
    // empty. Blanks that were written stay, so a cleared row reads as 80 spaces and differs from a
    // row never touched.
    std::string cells = state.video.row(row);
    return cells.substr(0, cells.find_last_not_of('.') + 1);
}

// Leaves the palette entries out, so that most expectations need not spell them out; the test that
// checks the palette reads the log itself.
std::vector<std::string> video_calls() {
    std::vector<std::string> calls;
    for (const std::string& entry : state.video.log)
        if (entry.rfind("palette", 0) != 0) calls.push_back(entry);
    return calls;
}

// The display counts the cursor from 0 and the tracked cursor counts from 1, so 5, 10 in a display
// becomes 6, 11 here.
struct StartCase {
    const char* name;
    Display display;
    uint8_t width;
    uint8_t rows;
    uint8_t row;  // the tracked cursor, from 1
    uint8_t column;
    bool scroll_pending;
    bool mode_needed;
};

// A display that does not suit gets 80 by 25, the cursor at 1, 1 and a mode change noted for
// later. Fifty rows need a VGA and 43 are accepted on an EGA, while without either the font rows
// are ignored. A cursor on the last row is tracked one row higher with a scroll pending: row 24 of
// 25, counted from 0, becomes row 24 counted from 1.
TEST(ScreenStart, Geometry) {
    const StartCase cases[] = {
        {"colour 80x25", {3, 80, true, true, 25, 5, 10}, 80, 25, 6, 11, false, false},
        {"VGA 80x50", {3, 80, true, true, 50, 40, 0}, 80, 50, 41, 1, false, false},
        {"EGA 80x43", {3, 80, true, false, 43, 0, 0}, 80, 43, 1, 1, false, false},
        {"EGA has no 50 rows", {3, 80, true, false, 50, 7, 7}, 80, 25, 1, 1, false, true},
        {"VGA 30 rows", {3, 80, true, true, 30, 7, 7}, 80, 25, 1, 1, false, true},
        {"CGA asks no font", {3, 80, false, false, 50, 7, 7}, 80, 25, 8, 8, false, false},
        {"40 columns", {1, 40, true, true, 25, 3, 39}, 40, 25, 4, 40, false, false},
        {"132 columns", {3, 132, true, true, 25, 3, 3}, 80, 25, 1, 1, false, true},
        {"graphics mode", {0x12, 80, true, true, 30, 3, 3}, 80, 25, 1, 1, false, true},
        {"monochrome", {7, 80, false, false, 25, 2, 2}, 80, 25, 3, 3, false, false},
        {"cursor on row R", {3, 80, true, true, 25, 24, 4}, 80, 25, 24, 5, true, false},
        {"cursor on row R of 50", {3, 80, true, true, 50, 49, 0}, 80, 50, 49, 1, true, false},
    };
    for (const StartCase& tested : cases) {
        start(tested.display);
        EXPECT_EQ(screen.line_width, tested.width) << tested.name;
        EXPECT_EQ(screen.screen_rows, tested.rows) << tested.name;
        EXPECT_EQ(screen.cursor_row, tested.row) << tested.name;
        EXPECT_EQ(screen.cursor_column, tested.column) << tested.name;
        EXPECT_EQ(screen.scroll_pending, tested.scroll_pending) << tested.name;
        EXPECT_EQ(screen.mode_needed, tested.mode_needed) << tested.name;
        EXPECT_FALSE(screen.screen_used) << tested.name;
        // Start-up only takes note of things; the display stays as it is until the first output.
        EXPECT_TRUE(video_calls().empty()) << tested.name;
    }
}

// Of these three displays, only the colour one without EGA or VGA waits for the retrace; the
// monochrome one has its memory at another segment and does not wait.
TEST(ScreenStart, AdapterDecidesMemoryAndRetrace) {
    start({3, 80, false, false, 25, 0, 0});
    EXPECT_EQ(state.video.segment, 0xB800);
    EXPECT_TRUE(state.video.wait_for_retrace);
    start({7, 80, false, false, 25, 0, 0});
    EXPECT_EQ(state.video.segment, 0xB000);
    EXPECT_FALSE(state.video.wait_for_retrace);
    start({3, 80, true, true, 25, 0, 0});
    EXPECT_FALSE(state.video.wait_for_retrace);
}

// With the card present, the port is left alone only when mode 7 meets a DH of 1. The set-up is
// written out here because Display has no fields for the card.
TEST(ScreenStart, HerculesPort) {
    struct {
        uint8_t mode;
        bool present;
        uint8_t dh;
        bool written;
    } cases[] = {{7, true, 0, true}, {7, true, 1, false}, {3, true, 1, true}, {7, false, 0, false}};
    for (auto tested : cases) {
        platform_double::reset();
        state.video.mode = tested.mode;
        state.video.ega = state.video.vga = false;
        state.video.hercules = tested.present;
        state.video.hercules_dh = tested.dh;
        console_start();
        EXPECT_EQ(state.video.log, tested.written ? std::vector<std::string>{"hercules 1"}
                                                  : std::vector<std::string>{})
            << int(tested.mode) << " " << int(tested.dh);
    }
}

// The first output does what start-up put off, in a fixed order: the pending scroll or the mode
// change, then the palette, then the cursor shape. Writing the second byte adds no further calls.
TEST(ScreenFirstOutput, OnceOnlySteps) {
    start({3, 80, true, true, 25, 24, 4});
    write_bytes("ab");
    EXPECT_EQ(video_calls(), (std::vector<std::string>{"scroll 1 0 0 23 79", "shape 2707"}));
    EXPECT_EQ(state.video.log[1],
              "palette 00 01 02 03 04 05 14 07 38 39 3A 3B 3C 3D 3E 3F 00");
    EXPECT_TRUE(screen.screen_used);
    // The scroll blanked this row, so the cells around the text are spaces: 4 before it, 2 of text
    // and 74 after make 80.
    EXPECT_EQ(shown(24), "    ab" + std::string(74, ' '));

    start({0x12, 80, true, true, 30, 3, 3});
    // A cursor movement draws nothing but still counts as first output.
    write_bytes("\x0b");
    EXPECT_EQ(video_calls(), (std::vector<std::string>{"mode 3", "page 0", "shape 2707"}));

    start({7, 80, false, false, 25, 0, 0});
    write_bytes("\r");
    // The whole log is compared here, which shows that no palette is set on this display.
    EXPECT_EQ(state.video.log, (std::vector<std::string>{"shape 2707"}));
}

// The bell goes out through the system and not through the screen, so it neither uses up the
// first-output steps nor moves the cursor.
TEST(ScreenFirstOutput, BellIsNoScreenOutput) {
    start({});
    write_bytes("\x07");
    EXPECT_EQ(state.output, "\x07");
    EXPECT_FALSE(screen.screen_used);
    EXPECT_EQ(screen.cursor_column, 1);
}

TEST(ScreenEnd, ShowsCursorAtTrackedPlace) {
    start({3, 80, true, true, 25, 9, 0});
    state.video.cursor_shape = 0x0D0E;  // the shape read at start stays the saved one
    screen_end();
    // Without any screen output, the end must leave the display alone.
    EXPECT_TRUE(video_calls().empty());
    // Eighty bytes fill row 10 and leave the tracked column at 81 with the wrap still to come, so
    // the row stays 9 when counted from 0.
    write_bytes(std::string(80, 'x'));
    screen_end();
    EXPECT_EQ(state.video.cursor_shape, 0x0607);
    EXPECT_EQ(state.video.cursor_row, 9);
    EXPECT_EQ(state.video.cursor_column, 80);  // column W + 1, counted from 0
}

// Bytes written from a start cursor: the rows that follow and the cursor.
struct WriteCase {
    const char* name;
    uint8_t row;  // start cursor, from 1
    uint8_t column;
    std::string bytes;
    std::vector<std::pair<int, std::string>> rows;  // row number, what it shows
    uint8_t end_row;
    uint8_t end_column;
};

TEST(ScreenWrite, Bytes) {
    // Leaves out byte 7, the five from 9 to 13 and the four from 28 to 31. The other 246 fill
    // three rows of 80 and put 6 on the fourth, where the cursor ends in column 7.
    const std::string all_but_controls = [] {
        std::string bytes;
        for (int byte = 0; byte < 256; ++byte)
            if (byte != 7 && (byte < 9 || byte > 13) && (byte < 28 || byte > 31))
                bytes += static_cast<char>(byte);
        return bytes;
    }();
    // Column 81 means a full row whose wrap waits for the next byte. Tabs write blanks up to the
    // next multiple of eight: from column 75 that is six blanks, which end at 81. In the scrolling
    // case, a starts on row 23 and moves to 22 when the second line end scrolls the window, whose
    // bottom is row 24; row 25 stays untouched.
    const WriteCase cases[] = {
        {"exact fill, then line end", 1, 1, std::string(80, 'x') + "\r",
         {{1, std::string(80, 'x')}, {2, ""}}, 2, 1},
        {"wrap is deferred", 1, 1, std::string(81, 'x'), {{1, std::string(80, 'x')}, {2, "x"}}, 2, 2},
        {"CR LF leaves a blank row", 3, 1, "a\r\nb", {{3, "a"}, {4, ""}, {5, "b"}}, 5, 2},
        {"NUL and backspace are glyphs", 1, 1, std::string("\0\x08", 2),
         {{1, std::string("\0\x08", 2)}}, 1, 3},
        {"tab from column 75", 1, 75, "\t", {{1, std::string(74, '.') + "      "}}, 1, 81},
        {"tab from column 1", 1, 1, "\t|", {{1, "        |"}}, 1, 10},
        {"tab after a full row", 1, 1, std::string(80, 'x') + "\t|",
         {{1, std::string(80, 'x')}, {2, "        |"}}, 2, 10},
        {"line end on the window's bottom scrolls", 23, 1, "a\rb\rc",
         {{22, "a"}, {23, "b"}, {24, "c" + std::string(79, ' ')}, {25, ""}}, 24, 2},
        {"vertical tab homes", 10, 10, "\x0bz", {{1, "z"}, {10, ""}}, 1, 2},
        {"right at the row's end wraps", 5, 80, "\x1cz", {{6, "z"}}, 6, 2},
        {"right on the window's bottom stays", 24, 80, "\x1cz", {{24, std::string(79, '.') + "z"}}, 24, 81},
        {"right from the deferred column", 5, 81, "\x1cz", {{6, "z"}}, 6, 2},
        {"left at the row's start wraps up", 6, 1, "\x1dz", {{5, std::string(79, '.') + "z"}}, 5, 81},
        {"left on the top row stays", 1, 1, "\x1dz", {{1, "z"}}, 1, 2},
        {"left from the deferred column", 5, 81, "\x1dz", {{5, std::string(79, '.') + "z"}}, 5, 81},
        {"up on the top row stays", 1, 5, "\x1ez", {{1, "....z"}}, 1, 6},
        {"up", 7, 5, "\x1ez", {{6, "....z"}}, 6, 6},
        {"down on the window's bottom stays", 24, 5, "\x1fz", {{24, "....z"}, {25, ""}}, 24, 6},
        {"down", 7, 5, "\x1fz", {{8, "....z"}}, 8, 6},
        {"every other byte is a glyph", 1, 1, all_but_controls,
         {{1, all_but_controls.substr(0, 80)}, {2, all_but_controls.substr(80, 80)},
          {3, all_but_controls.substr(160, 80)}, {4, all_but_controls.substr(240)}},
         4, static_cast<uint8_t>(all_but_controls.size() - 240 + 1)},
    };
    for (const WriteCase& tested : cases) {
        start({});
        // The tracked cursor is set directly, which also lets a case begin in column 81, a place
        // the display's own cursor does not supply at start.
        screen.cursor_row = tested.row;
        screen.cursor_column = tested.column;
        write_bytes(tested.bytes);
        for (const auto& [row, cells] : tested.rows) EXPECT_EQ(shown(row), cells) << tested.name << " row " << row;
        EXPECT_EQ(screen.cursor_row, tested.end_row) << tested.name;
        EXPECT_EQ(screen.cursor_column, tested.end_column) << tested.name;
    }
}

// The letter a, the seven blanks of the tab and b cover cells 0 to 8. Cell 9 still has the
// attribute it held before, so tab blanks are real writes and nothing spills over.
TEST(ScreenWrite, CellsGetTheTextAttribute) {
    start({});
    write_bytes("a\tb");
    for (int cell = 0; cell < 9; ++cell) EXPECT_EQ(state.video.attributes[cell], 0x07) << cell;
    EXPECT_EQ(state.video.attributes[9], 0x1F);
}

// Row 1 is filled with a, row 2 with b, and so on to y on row 25. A line end on row 24 drops row 1
// and moves x, the 24th letter, up to row 23. The new blank row takes the text attribute, while
// row 25 keeps both its letters and its attribute.
TEST(ScreenWrite, ScrollKeepsLastRow) {
    start({});
    for (int row = 1; row <= 25; ++row) std::fill_n(state.video.characters + (row - 1) * 80, 80, 'a' + row - 1);
    screen.cursor_row = 24;
    write_bytes("\n");
    EXPECT_EQ(shown(1), std::string(80, 'b'));
    EXPECT_EQ(shown(23), std::string(80, 'x'));
    EXPECT_EQ(shown(24), std::string(80, ' '));
    EXPECT_EQ(shown(25), std::string(80, 'y'));
    EXPECT_EQ(state.video.attributes[23 * 80], 0x07);
    EXPECT_EQ(state.video.attributes[24 * 80], 0x1F);
}

// With 50 rows the window is rows 1 to 49, which the call gives as 0 to 48. Row 50 reads as empty,
// not as 80 spaces, because nothing wrote to it.
TEST(ScreenWrite, FormFeedClearsTheWindowOnly) {
    start({3, 80, true, true, 50, 30, 30});
    write_bytes("\x0cz");
    EXPECT_EQ(video_calls(), (std::vector<std::string>{"shape 2707", "clear 0 0 48 79"}));
    EXPECT_EQ(shown(1), "z" + std::string(79, ' '));
    EXPECT_EQ(shown(49), std::string(80, ' '));
    EXPECT_EQ(shown(50), "");
    EXPECT_EQ(screen.cursor_row, 1);
    EXPECT_EQ(screen.cursor_column, 2);
}

// The pending scroll runs before the text: the P row moves up to 23, the text lands on the blanked
// row 24 at the old column 11, and the L row below the window stays.
TEST(ScreenWrite, StartOnLastRow) {
    start({3, 80, true, true, 25, 24, 10});
    std::fill_n(state.video.characters + 24 * 80, 80, 'L');
    std::fill_n(state.video.characters + 23 * 80, 80, 'P');
    print_text(text("out"));
    EXPECT_EQ(shown(23), std::string(80, 'P'));
    EXPECT_EQ(shown(24), std::string(10, ' ') + "out" + std::string(67, ' '));
    EXPECT_EQ(shown(25), std::string(80, 'L'));
    EXPECT_EQ(screen.cursor_row, 24);
    EXPECT_EQ(screen.cursor_column, 14);
}

// Glyphs advance only the tracked cursor. The display's cursor stays at 4, 4 until a line end or a
// tab places it, then counted from 0.
TEST(ScreenWrite, PlacesCursorOnlyOnControlActions) {
    start({3, 80, true, true, 25, 4, 4});
    write_bytes("abc");
    EXPECT_EQ(state.video.cursor_row, 4);
    EXPECT_EQ(state.video.cursor_column, 4);
    write_bytes("\r");
    EXPECT_EQ(state.video.cursor_row, 5);
    EXPECT_EQ(state.video.cursor_column, 0);
    write_bytes("\t");
    EXPECT_EQ(state.video.cursor_column, 8);
}

// Here the system has already ended the line, so only the tracked cursor follows, without any
// video call. It stops at row 24, even when it comes from row 25.
TEST(ScreenFollow, LineEndsOfTheSystem) {
    const std::pair<uint8_t, uint8_t> cases[] = {{1, 2}, {23, 24}, {24, 24}, {25, 24}};
    for (auto [from, to] : cases) {
        start({});
        screen.cursor_row = from;
        screen.cursor_column = 30;
        screen_follow_line_end();
        EXPECT_EQ(screen.cursor_row, to) << int(from);
        EXPECT_EQ(screen.cursor_column, 1) << int(from);
        EXPECT_TRUE(video_calls().empty());
    }
}

// Items through console output: the fit rule reads the screen's column.
TEST(ScreenItems, BlocksAndWrap) {
    start({});
    print_text(text(std::string(100, 'x')));
    EXPECT_EQ(shown(1), std::string(80, 'x'));
    EXPECT_EQ(shown(2), std::string(20, 'x'));
    EXPECT_EQ(state.video.block_writes, 0);  // longer than the row: byte by byte
    // The 20 columns in use and these 60 make exactly 80, which still fits, so the item goes out
    // in one block and the wrap is deferred.
    print_text(text(std::string(60, 'y')));
    EXPECT_EQ(shown(2), std::string(20, 'x') + std::string(60, 'y'));
    EXPECT_EQ(state.video.block_writes, 1);
    EXPECT_EQ(screen.cursor_column, 81);
    print_integer(5);  // N is 80: the line ends first
    EXPECT_EQ(shown(3), " 5 ");
    EXPECT_EQ(state.video.block_writes, 2);
    print_text(text("a\x01"));  // a control byte in the item: byte by byte
    EXPECT_EQ(state.video.block_writes, 2);
    EXPECT_EQ(shown(3), " 5 a\x01");
}

// The 68 dashes do not fit after the first byte, so the line ends before them. They then split
// into 40 and 28, the closing byte follows in column 29, and the line end leads to row 4.
TEST(ScreenItems, HelpLineAtFortyColumns) {
    start({1, 40, true, true, 25, 0, 0});
    print_text(text("\xBA"));
    print_text(text(std::string(68, '-')));
    print_text_line(text("\xBA"));
    EXPECT_EQ(shown(1), "\xBA");
    EXPECT_EQ(shown(2), std::string(40, '-'));
    EXPECT_EQ(shown(3), std::string(28, '-') + "\xBA");
    EXPECT_EQ(shown(4), "");
    EXPECT_EQ(screen.cursor_row, 4);
}

// The number prints as five bytes, with a space on each side, and 75 plus 5 reaches 80 exactly.
// Six bytes would make 81, so the item moves to the next row whole and leaves row 1 untouched.
TEST(ScreenItems, FitAtEightyColumns) {
    start({3, 80, true, true, 25, 0, 75});
    print_integer(255);  // five bytes fit at N = 75
    EXPECT_EQ(screen.cursor_column, 81);
    start({3, 80, true, true, 25, 0, 75});
    print_text(text("123456"));
    EXPECT_EQ(shown(1), "");
    EXPECT_EQ(shown(2), "123456");
}

// Only the input is put at the console; the output keeps its state after the reset and counts as
// redirected. The text then goes to the system with CR LF, and screen_end finds nothing to put
// back.
TEST(ScreenItems, RedirectedOutputLeavesTheScreen) {
    platform_double::reset();
    state.input_information = platform_double::CONSOLE;
    console_start();
    prepare_string_area();
    print_text_line(text("abc"));
    screen_end();
    EXPECT_EQ(state.output, "abc\r\n");
    EXPECT_TRUE(state.video.log.empty());
    EXPECT_EQ(shown(1), "");
    EXPECT_EQ(state.video.cursor_shape, 0x0607);
}

}  // namespace
