// The interrupt entries of the DOS program, driven the way the processor and
// the system drive them (see handler_probe.cpp for what each line says).
#include <gtest/gtest.h>

#include <string>

#include "tests/dos/dosbox_session.h"

namespace {

struct Case {
    const char* name;
    std::string line;
};

// A critical error's handler runs right below the stack of the failing call:
// the entry's frame (8 bytes), the error (4), the handler's return point (4)
// and its saved frame link (4).
const std::string RESUMED = "interrupts 1 depth 0014 link 5A5A return 1357 nested 00\r\n";

TEST(Handlers, EntriesGiveTheHandlersTheirStateAndFrame) {
    const Case cases[] = {
        {"disk", "error 02 disk 1 attribute 8000 " + RESUMED},
        {"device", "error 0A disk 0 attribute 8004 " + RESUMED},
        {"divide", "fault interrupts 1 link 5A5A return at the fault\r\n"},
        {"overflow", "fault interrupts 1 link 5A5A return at the fault\r\n"},
        {"break", "vectors back 1 break back 1 registers kept 1 stack kept 1\r\n"},
        {"copbreak", "vectors back 1 break back 1 registers kept 1 stack kept 1\r\n"},
        {"nmi", "arithmetic returned nmi passed on\r\n"},
    };
    DosboxSession session;
    session.add_program(LAPDOZER_DOS_TOOLS "/HANDLERS.COM");
    for (const Case& entry : cases) session.add_run("HANDLERS", entry.name, std::string(entry.name) + ".TXT");
    ASSERT_TRUE(session.run()) << session.log();
    for (const Case& entry : cases) EXPECT_EQ(session.file(std::string(entry.name) + ".TXT"), entry.line) << entry.name;
}

}  // namespace
