// The interrupt 24h entry, given a critical error the way the system gives
// it: the handler gets the error code, the disk flag and the attribute word,
// runs with the program's segments, a clear direction flag and interrupts
// on, and exactly as deep in the stack as a plain call from the failing
// call would be.
#include <gtest/gtest.h>

#include <string>

#include "tests/dos/dosbox_session.h"

namespace {

TEST(CriticalError, HandlerResumesOnTheStackOfTheFailingCall) {
    DosboxSession session;
    session.add_program(LAPDOZER_DOS_TOOLS "/CRITERR.COM");
    for (const char* name : {"direct", "disk", "device"}) session.add_run("CRITERR", name, std::string(name) + ".TXT");
    ASSERT_TRUE(session.run()) << session.log();

    std::string direct = session.file("direct.TXT");
    ASSERT_EQ(direct.size(), 56u) << direct;
    std::string depth = direct.substr(50);  // four hex digits and CR LF
    EXPECT_EQ(direct, "error 02 disk 1 attribute 8000 interrupts 1 depth " + depth);
    EXPECT_EQ(session.file("disk.TXT"), "error 02 disk 1 attribute 8000 interrupts 1 depth " + depth);
    EXPECT_EQ(session.file("device.TXT"), "error 0A disk 0 attribute 8004 interrupts 1 depth " + depth);
}

}  // namespace
