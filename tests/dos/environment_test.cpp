// The environment as LAPDOZER.COM reads it: a NO87 entry after a kilobyte of
// others is found, and one that only looks like it is not, in both
// arithmetics of the session.
#include <gtest/gtest.h>

#include <string>

#include "tests/dos/dosbox_session.h"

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

}  // namespace
