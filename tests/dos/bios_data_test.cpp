// The standby delay bytes in DOSBox's real BIOS data area, seen by the
// program and by a tool that reads them through another segment.
#include <gtest/gtest.h>

#include <string>

#include "tests/dos/dosbox_session.h"
#include "tests/dos/peek.h"

namespace {

// These are indexes into the 256-byte dump. The minutes come first, so after "7,42" byte 0xC8
// holds 42 and byte 0xC9 holds 7.
constexpr size_t MINUTES = 0xC8;
constexpr size_t HOURS = 0xC9;

std::string bios_data(const std::string& dump) { return peek_dump(dump).bios_data; }

class BiosData : public testing::TestWithParam<Arithmetic> {};

// The order of the batch carries the proof: BEFORE is the baseline, SET follows the one accepted
// setting, and AFTER follows four runs that must write nothing, so SET and AFTER are compared with
// the same expected bytes.
TEST_P(BiosData, SetStoresExactlyTheTwoBytesAndRangeMessagesLeaveThemAlone) {
    DosboxSession session(GetParam());
    session.add_program(LAPDOZER_COM);
    session.add_program(LAPDOZER_DOS_TOOLS "/PEEK.COM");
    session.add_line("PEEK BEFORE.BIN");
    session.add_run("LAPDOZER", "7,42", "SET.TXT");
    session.add_line("PEEK SET.BIN");
    session.add_run("LAPDOZER", "", "REPORT.TXT");
    session.add_run("LAPDOZER", "25,0", "HOURS.TXT");
    session.add_run("LAPDOZER", "24,60", "MINUTES.TXT");
    session.add_run("LAPDOZER", "40000,1", "ERROR.TXT");
    session.add_line("PEEK AFTER.BIN");
    // -1 passes the "24 or less" check and ends up as the byte 255. This run changes the delay, so
    // it must stay behind the AFTER dump.
    session.add_run("LAPDOZER", "-1,0", "BYTE.TXT");
    session.add_line("PEEK BYTE.BIN");
    ASSERT_TRUE(session.run()) << session.log();

    EXPECT_EQ(session.file("SET.TXT"), "Delay time until standby, reset to 7 hour(s), 42 minute(s).\r\n");
    EXPECT_EQ(session.file("REPORT.TXT"), "Delay time until standby, set at 7 hour(s), 42 minute(s).\r\n");
    EXPECT_EQ(session.file("HOURS.TXT"), "Hours must be 24 or less!\r\n");
    EXPECT_EQ(session.file("MINUTES.TXT"), "Minutes must be 59 or less!\r\n");
    EXPECT_NE(session.file("ERROR.TXT").find("Overflow"), std::string::npos);
    EXPECT_EQ(session.file("BYTE.TXT"), "Delay time until standby, reset to 255 hour(s), 0 minute(s).\r\n");

    std::string before = bios_data(session.file("BEFORE.BIN"));
    // Guards the indexing below, which reaches byte 0xC9, and stops an empty dump from comparing
    // equal to another empty one.
    ASSERT_EQ(before.size(), 256u);
    std::string expected = before;
    expected[HOURS] = 7;
    expected[MINUTES] = 42;
    // Comparing the whole area also catches a stray write to any of the other 254 bytes.
    EXPECT_EQ(bios_data(session.file("SET.BIN")), expected);
    EXPECT_EQ(bios_data(session.file("AFTER.BIN")), expected);
    expected[HOURS] = static_cast<char>(255);
    expected[MINUTES] = 0;
    EXPECT_EQ(bios_data(session.file("BYTE.BIN")), expected);
}

INSTANTIATE_TEST_SUITE_P(Arithmetics, BiosData, testing::ValuesIn(BOTH_ARITHMETICS),
                         testing::PrintToStringParamName());

}  // namespace
