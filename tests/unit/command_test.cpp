/*
 * Runs the program on a command tail against the platform double, with chosen starting hours and
 * minutes, then checks the printed bytes, the BIOS bytes left behind and the return code. A table
 * covers most tails, each row expecting an exact output or a run-time error whose text must appear
 * in it. The other tests read the double's log after a run, or call the splitter directly.
 */
#include <gtest/gtest.h>

#include "command/standby_delay.h"
#include "tests/case_name.h"
#include "tests/help_box.h"
#include "tests/unit/run_double.h"

namespace {

const std::string SET_AT_3_45 = "Delay time until standby, set at 3 hour(s), 45 minute(s).\r\n";

std::string reset_to(int hours, int minutes) {
    return "Delay time until standby, reset to " + std::to_string(hours) + " hour(s), " +
           std::to_string(minutes) + " minute(s).\r\n";
}

// The text of a run-time error report. Only the error's text is compared, so
// that the report may carry more around it.
struct Report {
    ErrorCode error;
};

struct Case {
    const char* tail;
    std::string output;
    int hours;  // the BIOS bytes afterwards; the run starts with 3 and 45
    int minutes;
    ErrorCode error = 0;

    Case(const char* tail_given, std::string output_given, int hours_given, int minutes_given)
        : tail(tail_given), output(std::move(output_given)), hours(hours_given), minutes(minutes_given) {}
    // A Report as second argument selects this constructor; output stays empty and the non-zero
    // error makes the test search for that error's text.
    Case(const char* tail_given, Report report, int hours_given, int minutes_given)
        : tail(tail_given), hours(hours_given), minutes(minutes_given), error(report.error) {}
};

void PrintTo(const Case& tested, std::ostream* out) { *out << '"' << tested.tail << '"'; }

std::vector<std::string> bios_data_log() {
    std::vector<std::string> kept;
    for (const std::string& line : platform_double::state.log)
        if (line.rfind("read ", 0) == 0 || line.rfind("write ", 0) == 0) kept.push_back(line);
    return kept;
}

class CommandTail : public testing::TestWithParam<Case> {};

TEST_P(CommandTail, PrintsAndStores) {
    const Case& expected = GetParam();
    ProgramRun run = run_with_tail(expected.tail, 3, 45);
    if (expected.error == 0) {
        EXPECT_EQ(run.output, expected.output);
    } else {
        EXPECT_EQ(run.output.substr(0, 2), "\r\n");
        EXPECT_NE(run.output.find(text_of(expected.error)), std::string::npos) << run.output;
    }
    EXPECT_EQ(run.hours, expected.hours);
    EXPECT_EQ(run.minutes, expected.minutes);
    // A run-time error, too, ends with return code 0.
    EXPECT_EQ(platform_double::state.return_code, 0);
}

// Empty pieces are skipped, so 1,,30 means 1 and 30, while ,30 makes 30 the hours and fails. Both
// numbers are converted before either range check, so 30,40000 overflows, yet 30,70 complains of
// the hours. A negative number passes the check: -1 is stored as its low byte, 255. A lone h
// followed by a blank is not the help request and reports the time.
INSTANTIATE_TEST_SUITE_P(
    Tails, CommandTail,
    testing::Values(Case{"", SET_AT_3_45, 3, 45}, Case{"    ", SET_AT_3_45, 3, 45},
                    Case{"0,0", SET_AT_3_45, 3, 45}, Case{"0", SET_AT_3_45, 3, 45},
                    Case{",,", SET_AT_3_45, 3, 45}, Case{"h ", SET_AT_3_45, 3, 45},
                    Case{"hh", SET_AT_3_45, 3, 45}, Case{"2", reset_to(2, 0), 2, 0},
                    Case{",30", "Hours must be 24 or less!\r\n", 3, 45},
                    Case{"1,,30", reset_to(1, 30), 1, 30}, Case{"1,30,5", reset_to(1, 30), 1, 30},
                    Case{"24,59", reset_to(24, 59), 24, 59},
                    Case{"25,0", "Hours must be 24 or less!\r\n", 3, 45},
                    Case{"24,60", "Minutes must be 59 or less!\r\n", 3, 45},
                    Case{"30,70", "Hours must be 24 or less!\r\n", 3, 45},
                    Case{"-1,0", reset_to(255, 0), 255, 0}, Case{"1, 30", reset_to(1, 30), 1, 30},
                    Case{"  1,30", reset_to(1, 30), 1, 30},
                    Case{"1.9,0", reset_to(1, 0), 1, 0}, Case{"1e1,5", reset_to(10, 5), 10, 5},
                    Case{"&H18,0", reset_to(24, 0), 24, 0}, Case{"40000,0", Report{ERROR_OVERFLOW}, 3, 45},
                    Case{"1E400,0", Report{ERROR_OVERFLOW}, 3, 45},
                    Case{"30,40000", Report{ERROR_OVERFLOW}, 3, 45},
                    Case{"1.5%,0", Report{ERROR_TYPE_MISMATCH}, 3, 45}),
    CaseName());

// Log offsets are decimal, 201 for hours and 200 for minutes. The message prints what is read
// back, hence 255 for -1.
TEST(Command, WritesHoursBeforeMinutesThenReadsBoth) {
    run_with_tail("1,30");
    EXPECT_EQ(bios_data_log(),
              (std::vector<std::string>{"write 201 1", "write 200 30", "read 201", "read 200"}));
}

TEST(Command, ReportReadsOnlyTheTwoBytes) {
    run_with_tail("");
    EXPECT_EQ(bios_data_log(), (std::vector<std::string>{"read 201", "read 200"}));
}

TEST(Command, TailEndsAtCrOrNul) {
    EXPECT_EQ(run_with_tail(std::string("1,30\r2,0"), 3, 45).output, reset_to(1, 30));
    // The literal is split because \0 followed by the digit 0 would be read as one octal escape.
    // The length 7 carries the text past the NUL, which a plain C string would lose.
    EXPECT_EQ(run_with_tail(std::string("1,2\0" "0,0", 7), 3, 45).output, reset_to(1, 2));
}

TEST(Command, HelpScreen) {
    for (const char* tail : {"h", "H", "h,5", "   h"}) {
        ProgramRun run = run_with_tail(tail, 3, 45);
        EXPECT_EQ(run.output, help_box::redirected_bytes()) << tail;
        EXPECT_EQ(run.hours, 3);
    }
}

// Blanks before the first argument go, but inner blanks and a tab stay. Letters become capitals,
// the empty piece takes no slot, and e is dropped once three slots are full.
TEST(Command, SplitsOnlyAtCommas) {
    int16_t count = 0;
    StringValue arguments[3]{};
    platform_double::reset();
    const uint8_t tail[] = "  a b,,\tc,d,e\r";
    prepare_string_area();
    split_arguments(tail, count, arguments, 3);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(arguments[0].bytes), arguments[0].length), "A B");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(arguments[1].bytes), arguments[1].length), "\tC");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(arguments[2].bytes), arguments[2].length), "D");
}

}  // namespace
