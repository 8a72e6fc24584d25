/*
 * Prints texts and integers through the console stream and compares the bytes that reach
 * state.output. The tests set console.stream_column by hand to place the stream on a line; it
 * counts from 1, so N, the columns already used, is one less. Most expectations follow from one
 * rule: an item that would pass the line width is preceded by a line end, unless the line is still
 * empty.
 */
#include <csetjmp>

#include <gtest/gtest.h>

#include "platform/double/platform_double.h"
#include "runtime/console/console.h"

namespace {

using platform_double::state;

class Stream : public testing::Test {
protected:
    // The double's state and the console are globals, so each test must start them afresh.
    void SetUp() override {
        platform_double::reset();
        console_start();
        prepare_string_area();
    }
    // The result borrows the string's bytes. A temporary lasts until the end of the full
    // expression, which covers a print_text call but not a stored StringValue.
    static StringValue text(const std::string& bytes) {
        return {reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size())};
    }
};

TEST_F(Stream, IntegerForm) {
    const std::pair<int16_t, const char*> cases[] = {
        {0, " 0 "}, {5, " 5 "}, {255, " 255 "}, {-12, "-12 "}, {-32768, "-32768 "}, {32767, " 32767 "}};
    for (auto [value, form] : cases) {
        state.output.clear();
        console.stream_column = 1;
        print_integer(value);
        EXPECT_EQ(state.output, form) << value;
    }
}

// CR and LF each become a full line end, and NUL prints nothing. The length 12 takes in the
// literal's own closing NUL.
TEST_F(Stream, ControlBytes) {
    print_text(text(std::string("a\r\nb\nc\0d\x0b\x0c\x07", 12)));
    EXPECT_EQ(state.output, std::string("a\r\n\r\nb\r\nc" "d\x0b\x0c\x07", 13));
}

TEST_F(Stream, HighBytesUnchanged) {
    std::string all;
    for (int byte = 128; byte < 256; ++byte) all += static_cast<char>(byte);
    print_text(text(all));
    EXPECT_EQ(state.output, all);
}

// The tab goes to the next column of the form 8k + 1 that is at least two away: 7 goes to 9, but 8
// passes 9 and goes to 17.
TEST_F(Stream, TabColumns) {
    const std::pair<uint8_t, uint8_t> cases[] = {{1, 9}, {7, 9}, {8, 17}, {9, 17}, {75, 81}, {80, 89}};
    for (auto [from, to] : cases) {
        console.stream_column = from;
        print_text(text("\t"));
        EXPECT_EQ(console.stream_column, to) << int(from);
    }
}

TEST_F(Stream, ColumnCountsModulo256) {
    print_text(text(std::string(255, 'x')));
    EXPECT_EQ(console.stream_column, 0);
    print_text(text("y"));  // N is 255 then, past W: the line ends first
    EXPECT_EQ(state.output, std::string(255, 'x') + "\r\ny");
    state.output.clear();
    console.stream_column = 1;
    print_text(text(std::string(256, 'x')));
    EXPECT_EQ(console.stream_column, 1);
    print_text(text("y"));  // N is 0 again: the start of a line
    EXPECT_EQ(state.output, std::string(256, 'x') + "y");
}

struct FitCase {
    uint8_t used;       // N before the item
    std::string item;
    bool line_ended;
};

// With W = 80 the line ends when N is not 0 and N + length > 80: 75 + 5 fits, 75 + 6 does not. The
// length must not be cut to eight bits, or 256 bytes would count as none and fit after N = 1.
TEST_F(Stream, FitRule) {
    const FitCase cases[] = {
        {75, "123456", true},  {75, "12345", false}, {0, std::string(100, 'x'), false},
        {79, "", false},       {80, "", false},      {81, "", true},
        {1, std::string(256, 'x'), true}, {10, std::string(70, 'x'), false},
        {10, std::string(71, 'x'), true},
    };
    for (const FitCase& fit : cases) {
        state.output.clear();
        console.stream_column = static_cast<uint8_t>(fit.used + 1);
        print_text(text(fit.item));
        EXPECT_EQ(state.output, (fit.line_ended ? "\r\n" : "") + fit.item) << int(fit.used);
    }
}

// N is 75 and the five bytes with both blanks just reach 80; the next integer would reach 83.
TEST_F(Stream, IntegerFitsWithItsBlanks) {
    console.stream_column = 76;
    print_integer(255);
    EXPECT_EQ(state.output, " 255 ");
    print_integer(1);
    EXPECT_EQ(state.output, " 255 \r\n 1 ");
}

TEST_F(Stream, EmptyLineAtLineStart) {
    print_text_line({});
    EXPECT_EQ(state.output, "\r\n");
}

// The border leaves N at 1, and 1 + 68 passes 40, so the line ends. The 68 blanks then start at N
// = 0 and run on unbroken, and the closing border needs a new line again.
TEST_F(Stream, FortyColumnHelpLine) {
    screen.line_width = 40;
    print_text(text("\xBA"));
    print_text(text(std::string(68, ' ')));
    print_text_line(text("\xBA"));
    EXPECT_EQ(state.output, "\xBA\r\n" + std::string(68, ' ') + "\r\n\xBA\r\n");
}

// Character codes are taken modulo 256: 321 gives 65 and -1 gives 255.
TEST_F(Stream, Builders) {
    StringValue one = char_string(255);
    ASSERT_EQ(one.length, 1);
    EXPECT_EQ(one[0], 255);
    EXPECT_EQ(repeat_char_string(0, 205).length, 0);
    StringValue run = repeat_char_string(3, 321);
    ASSERT_EQ(run.length, 3);
    EXPECT_EQ(run[0], 65);
    EXPECT_EQ(run[2], 65);
    EXPECT_EQ(repeat_char_string(2, -1)[1], 255);
}

}  // namespace
