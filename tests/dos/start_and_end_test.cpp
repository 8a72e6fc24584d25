// LAPDOZER.COM's start-up and end steps in DOSBox: what the run takes over
// is back after every way out, the error address names the call in the
// command logic where the system loaded it, and the version tests.
#include <gtest/gtest.h>

#include <string>

#include "tests/dos/dosbox_session.h"
#include "tests/dos/peek.h"
#include "tests/dos/program_map.h"

namespace {

// The program and the probe tools, the system's break checking on (so that
// a program that switches it off must put it back), and the vectors as found
// before any run in FOUND.BIN.
void prepare_probed_runs(DosboxSession& session) {
    session.add_program(LAPDOZER_COM);
    session.add_program(LAPDOZER_DOS_TOOLS "/PEEK.COM");
    session.add_line("SETTING breakon");
    session.add_line("PEEK FOUND.BIN");
}

// Each way out, with coprocessor arithmetic (DOSBox reports a coprocessor)
// and with software arithmetic: the floating-point set-up takes over 02h and
// 23h only in the first, 34h to 3Dh in both. The ways that set NO87 come
// last, since clearing it again ends the software arithmetic of a session
// that chose it.
struct WayOut {
    const char* before;  // a line that chooses the arithmetic, or nothing
    const char* tail;
    const char* after;
};

class StartAndEnd : public testing::TestWithParam<Arithmetic> {};

TEST_P(StartAndEnd, EveryWayOutPutsBackWhatStartUpTookOver) {
    const WayOut ways[] = {
        {nullptr, "", nullptr},
        {nullptr, "1,30", nullptr},
        {nullptr, "25,0", nullptr},
        {nullptr, "h", nullptr},
        {nullptr, "40000,0", nullptr},
        {nullptr, "0,40000", nullptr},
        {"SETTING equipment 0", "1,30", "SETTING equipment 1"},
        {"SETTING equipment 0", "40000,0", "SETTING equipment 1"},
        {"SET NO87=x", "1,30", "SET NO87="},
        {"SET NO87=x", "0,40000", "SET NO87="},
    };
    constexpr int WAYS = sizeof ways / sizeof ways[0];
    DosboxSession session(GetParam());
    prepare_probed_runs(session);
    for (int index = 0; index < WAYS; ++index) {
        if (ways[index].before != nullptr) session.add_line(ways[index].before);
        session.add_run("LAPDOZER", ways[index].tail, "RUN" + std::to_string(index) + ".TXT");
        if (ways[index].after != nullptr) session.add_line(ways[index].after);
        session.add_line("PEEK AFTER" + std::to_string(index) + ".BIN");
    }
    ASSERT_TRUE(session.run()) << session.log();

    PeekDump found = peek_dump(session.file("FOUND.BIN"));
    ASSERT_EQ(found.vectors.size(), 1024u);
    EXPECT_EQ(found.break_checking, 1);
    for (int index = 0; index < WAYS; ++index) {
        std::string name = std::string(ways[index].before != nullptr ? ways[index].before : "") + " " + ways[index].tail;
        PeekDump after = peek_dump(session.file("AFTER" + std::to_string(index) + ".BIN"));
        EXPECT_EQ(after.vectors, found.vectors) << name;
        // The floating-point set-up's vectors, named for a clearer failure.
        for (unsigned number : {0x02u, 0x23u, 0x34u, 0x35u, 0x36u, 0x37u, 0x38u, 0x39u, 0x3Au, 0x3Bu, 0x3Cu, 0x3Du, 0x3Eu})
            EXPECT_EQ(after.vectors.substr(number * 4, 4), found.vectors.substr(number * 4, 4)) << name << " " << number;
        EXPECT_EQ(after.break_checking, 1) << name;
        EXPECT_NE(session.file("RUN" + std::to_string(index) + ".TXT"), "") << name;
        // The timer-tick vector, kept there during the run.
        EXPECT_EQ(after.low_memory, found.vectors.substr(0x1C * 4, 4)) << name;
    }

    // Both errors come from argument_number, called from run_command: once
    // for the hours and once for the minutes.
    auto [start, size] = run_command_extent();
    ASSERT_NE(size, 0u);
    unsigned long offsets[2] = {};
    for (int index = 0; index < 2; ++index) {
        std::string output = session.file("RUN" + std::to_string(4 + index) + ".TXT");
        auto address = error_address(output, "Overflow");
        ASSERT_TRUE(address) << output;
        EXPECT_EQ(address->first, found.segment) << output;
        offsets[index] = address->second;
        EXPECT_GT(offsets[index], start) << output;
        EXPECT_LT(offsets[index], start + size) << output;
    }
    EXPECT_NE(offsets[0], offsets[1]);
}

TEST_P(StartAndEnd, VersionTests) {
    struct Version {
        const char* command;
        const char* output;
    };
    const Version versions[] = {
        {"ver set 1 0", ""},
        {"ver set 2 0", "\r\nRequires DOS 2.10 or later\r\n"},
        {"ver set 2 9", "\r\nRequires DOS 2.10 or later\r\n"},
        {"ver set 2 10", "Delay time until standby, reset to 1 hour(s), 30 minute(s).\r\n"},
        {"ver set 3 30", "Delay time until standby, reset to 1 hour(s), 30 minute(s).\r\n"},
    };
    DosboxSession session(GetParam());
    prepare_probed_runs(session);
    for (int index = 0; index < 5; ++index) {
        session.add_line(versions[index].command);
        session.add_run("LAPDOZER", "1,30", "RUN" + std::to_string(index) + ".TXT");
        session.add_line("PEEK AFTER" + std::to_string(index) + ".BIN");
    }
    ASSERT_TRUE(session.run()) << session.log();

    PeekDump found = peek_dump(session.file("FOUND.BIN"));
    ASSERT_EQ(found.vectors.size(), 1024u);
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(session.file("RUN" + std::to_string(index) + ".TXT"), versions[index].output) << versions[index].command;
        PeekDump after = peek_dump(session.file("AFTER" + std::to_string(index) + ".BIN"));
        EXPECT_EQ(after.vectors, found.vectors) << versions[index].command;
        EXPECT_EQ(after.break_checking, 1) << versions[index].command;
    }
}

INSTANTIATE_TEST_SUITE_P(Arithmetics, StartAndEnd, testing::ValuesIn(BOTH_ARITHMETICS),
                         testing::PrintToStringParamName());

}  // namespace
