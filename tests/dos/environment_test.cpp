// The environment block as the DOS platform hands it to the run time: a
// copy of the process's own, entry for entry as DOSBox's SET lists them.
#include <gtest/gtest.h>

#include <string>

#include "tests/dos/dosbox_session.h"

namespace {

TEST(Environment, CopyHoldsEveryEntry) {
    DosboxSession session;
    session.add_program(LAPDOZER_DOS_TOOLS "/HANDLERS.COM");
    session.add_line("SET NO87=  1.5");
    // DOSBox keeps an environment to about 1 KB.
    for (int index = 0; index < 12; ++index)
        session.add_line("SET VARIABLE" + std::to_string(index) + "=" + std::string(50, static_cast<char>('A' + index % 26)));
    session.add_line("SET >SET.TXT");
    session.add_line("HANDLERS environment ENV.BIN");
    ASSERT_TRUE(session.run()) << session.log();

    // SET ends each entry with CR LF; the block ends each with NUL and the
    // list with an empty entry.
    std::string listed = session.file("SET.TXT");
    std::string expected;
    for (size_t at = 0, end; (end = listed.find("\r\n", at)) != std::string::npos; at = end + 2)
        expected += listed.substr(at, end - at) + '\0';
    expected += '\0';
    EXPECT_GT(expected.size(), 12u * 60u);
    EXPECT_NE(expected.find(std::string("NO87=  1.5\0", 11)), std::string::npos);
    EXPECT_EQ(session.file("ENV.BIN"), expected);
}

}  // namespace
