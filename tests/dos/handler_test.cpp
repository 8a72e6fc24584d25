// LAPDOZER.COM's interrupt entries, driven from outside while it runs: PROBE
// raises each event from inside the program's first write to handle 1, the
// way the processor and the system do (see handler_probe.asm). Each event
// reaches the program's handler or is passed on as it should be, and the
// machine's state is given back.
#include <gtest/gtest.h>

#include <string>

#include "tests/dos/dosbox_session.h"
#include "tests/dos/peek.h"
#include "tests/dos/program_map.h"

namespace {

struct Event {
    const char* name;
    const char* message;  // of the run-time error report, or nullptr
    std::string output;   // without a report
    std::string found;    // PROBE's report
};

const std::string NOTHING_FOUND = "break 0 vectors 0 setting 0 registers 0 stack 0 nmi 0\r\n";

class Handlers : public testing::TestWithParam<Arithmetic> {};

TEST_P(Handlers, EachEventReachesItsHandler) {
    const Event events[] = {
        {"divide", "Division by zero", "", NOTHING_FOUND},
        // An overflow trap while a run-time service is at work.
        {"overflow", "Illegal function call", "", NOTHING_FOUND},
        // The program's Ctrl-C entry puts back what the run took over and
        // goes on to the handler it found, which ends the run.
        {"break", nullptr, "", "break 1 vectors 1 setting 1 registers 1 stack 1 nmi 0\r\n"},
        // An NMI that no coprocessor fault raised goes on to the handler
        // found, and the run goes on.
        {"nmi", nullptr, "Delay time until standby, reset to 1 hour(s), 30 minute(s).\r\n",
         "break 0 vectors 0 setting 0 registers 0 stack 0 nmi 1\r\n"},
    };
    DosboxSession session(GetParam());
    session.add_program(LAPDOZER_COM);
    session.add_program(LAPDOZER_DOS_TOOLS "/PEEK.COM");
    session.add_program(LAPDOZER_DOS_TOOLS "/PROBE.COM");
    session.add_program(LAPDOZER_DOS_TOOLS "/FAILDEV.COM");
    // Break checking on, so that a program that switches it off must put it
    // back.
    session.add_line("SETTING breakon");
    session.add_line("PROBE install");
    session.add_line("PEEK FOUND.BIN");
    // A device failure in the same write, whose critical error the system
    // reports with the caller's frame on the stack, locates the error too.
    session.add_line("FAILDEV 02 80 8000 0");
    session.add_run("LAPDOZER", "1,30", "DEVICE.TXT");
    session.add_line("FAILDEV off");
    for (const Event& event : events) {
        std::string name = event.name;
        session.add_line("PROBE arm " + name);
        session.add_run("LAPDOZER", "1,30", name + ".TXT");
        session.add_line("PROBE report " + name + ".FND");
        session.add_line("PEEK " + name + ".BIN");
    }
    ASSERT_TRUE(session.run()) << session.log();

    PeekDump found = peek_dump(session.file("FOUND.BIN"));
    ASSERT_EQ(found.vectors.size(), 1024u);
    auto location = error_address(session.file("DEVICE.TXT"), "Device timeout");
    ASSERT_TRUE(location) << session.file("DEVICE.TXT");
    for (const Event& event : events) {
        std::string name = event.name;
        std::string output = session.file(name + ".TXT");
        if (event.message != nullptr) {
            // The error is located at the call in the command logic whose
            // write the event broke into.
            auto address = error_address(output, event.message);
            ASSERT_TRUE(address) << name << ": " << output;
            EXPECT_EQ(*address, *location) << name;
        } else {
            EXPECT_EQ(output, event.output) << name;
        }
        EXPECT_EQ(session.file(name + ".FND"), event.found) << name;
        PeekDump after = peek_dump(session.file(name + ".BIN"));
        EXPECT_EQ(after.vectors, found.vectors) << name;
        EXPECT_EQ(after.break_checking, 1) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Arithmetics, Handlers, testing::ValuesIn(BOTH_ARITHMETICS), testing::PrintToStringParamName());

}  // namespace
