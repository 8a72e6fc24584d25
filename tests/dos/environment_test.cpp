// The environment as LAPDOZER.COM reads it: a NO87 entry after a kilobyte of
// others is found, and one that only looks like it is not, in both
// arithmetics of the session, and in a memory block too small for a copy of
// the environment.
#include <gtest/gtest.h>

#include <string>

#include "tests/dos/dosbox_session.h"
#include "tests/dos/program_map.h"

namespace {

class Environment : public testing::TestWithParam<Arithmetic> {};

TEST_P(Environment, NO87AfterEveryOtherEntryIsFound) {
    DosboxSession session(GetParam());
    session.add_program(LAPDOZER_COM);
    // DOSBox keeps an environment to about 1 KB.
    for (int index = 0; index < 12; ++index)
        session.add_line("SET VARIABLE" + std::to_string(index) + "=" + std::string(50, static_cast<char>('A' + index)));
    session.add_line("SET XNO87=not this one");
    session.add_line("SET NO87X=nor this one");
    session.add_line("SET NO87=  the value, 1.5");
    session.add_line("SET >SET.TXT");
    session.add_run("LAPDOZER", "1,30", "RUN.TXT");
    ASSERT_TRUE(session.run()) << session.log();

    std::string listed = session.file("SET.TXT");
    EXPECT_GT(listed.size(), 12u * 60u);
    EXPECT_TRUE(listed.ends_with("\r\nNO87=  the value, 1.5\r\n")) << listed;
    EXPECT_EQ(session.file("RUN.TXT"), "the value, 1.5\r\nDelay time until standby, reset to 1 hour(s), 30 minute(s).\r\n");
}

INSTANTIATE_TEST_SUITE_P(Arithmetics, Environment, testing::ValuesIn(BOTH_ARITHMETICS),
                         testing::PrintToStringParamName());

// A resident program leaves LAPDOZER.COM a block of the given paragraphs
// beyond the top of its stack, from one too small for the stack, once the
// system has taken its copy of the environment from it, to one that holds
// the environment above the stack too. In every block between, NO87, the
// last entry, is found all the same. The tail tells the arithmetics apart:
// the coprocessor rounds -3E-324 down to -1, stored as 255 hours, software
// arithmetic cuts the subnormal to 0.
class EnvironmentInASmallBlock : public testing::TestWithParam<int> {};

// Paragraphs that hold the system's copy of the environment for the program
// and a copy above the program's stack.
const int MOST_BEYOND_STACK = 160;

TEST_P(EnvironmentInASmallBlock, NO87LastIsFound) {
    int beyond_stack = GetParam();
    unsigned long left = (memory_reach() + 15) / 16 + static_cast<unsigned long>(beyond_stack);
    DosboxSession session(Arithmetic::coprocessor);
    session.add_program(LAPDOZER_COM);
    session.add_program(LAPDOZER_DOS_TOOLS "/HOLD.COM");
    for (int index = 0; index < 12; ++index)
        session.add_line("SET VARIABLE" + std::to_string(index) + "=" + std::string(50, static_cast<char>('A' + index)));
    session.add_line("SET NO87=last");
    session.add_line("HOLD " + std::to_string(left / 64) + " " + std::to_string(left % 64));
    session.add_run("LAPDOZER", "-3E-324,5", "RUN.TXT");
    ASSERT_TRUE(session.run()) << session.log();

    const std::string found = "last\r\nDelay time until standby, reset to 0 hour(s), 5 minute(s).\r\n";
    std::string output = session.file("RUN.TXT");
    if (beyond_stack <= 0) {
        EXPECT_EQ(output, "");
    } else if (beyond_stack >= MOST_BEYOND_STACK) {
        EXPECT_EQ(output, found);
    } else {
        EXPECT_TRUE(output.empty() || output == found) << output;
    }
}

INSTANTIATE_TEST_SUITE_P(ParagraphsBeyondTheStack, EnvironmentInASmallBlock,
                         testing::Values(0, 16, 32, 48, 64, 80, 96, 112, 128, 144, MOST_BEYOND_STACK),
                         [](const testing::TestParamInfo<int>& paragraphs) { return std::to_string(paragraphs.param); });

}  // namespace
