// LAPDOZER.COM with standard output on a failing device: FAILDEV makes every
// write to handle 1 call the critical-error handler the way the system does
// (see failing_device.asm), and the run ends with the report of the
// error and with the machine's state given back.
#include <gtest/gtest.h>

#include <string>

#include "tests/dos/dosbox_session.h"
#include "tests/dos/peek.h"

namespace {

struct Failure {
    const char* device;  // FAILDEV: code, flags, attribute, console too
    std::string output;
};

std::string report(const std::string& text) { return "\r\n" + text + " in module LAPDOZER at address SSSS:OOOO\r\n"; }

class FailingDevice : public testing::TestWithParam<Arithmetic> {};

TEST_P(FailingDevice, EachFailureEndsInItsReport) {
    const Failure failures[] = {
        {"02 80 8000 0", report("Device timeout")},
        {"02 00 8000 0", report("Disk not ready")},
        {"02 80 0080 0", report("Disk not ready")},     // a block device's header
        {"00 00 0000 0", report("Permission denied")},  // after a disk reset
        {"09 80 8000 0", report("Out of paper")},
        {"0A 80 8000 0", report("Device fault")},
        {"0C 80 8000 0", report("Device I/O error")},
        // The report itself fails on the same device: it is lost, and the
        // run still ends as it should.
        {"02 80 8000 1", ""},
    };
    DosboxSession session(GetParam());
    session.add_program(LAPDOZER_COM);
    session.add_program(LAPDOZER_DOS_TOOLS "/PEEK.COM");
    session.add_program(LAPDOZER_DOS_TOOLS "/FAILDEV.COM");
    session.add_line("PEEK FOUND.BIN");
    for (size_t index = 0; index < std::size(failures); ++index) {
        std::string number = std::to_string(index);
        session.add_line(std::string("FAILDEV ") + failures[index].device);
        session.add_run("LAPDOZER", "1,30", "RUN" + number + ".TXT");
        session.add_line("FAILDEV off");
        session.add_line("PEEK AFTER" + number + ".BIN");
    }
    ASSERT_TRUE(session.run()) << session.log();

    PeekDump found = peek_dump(session.file("FOUND.BIN"));
    ASSERT_EQ(found.vectors.size(), 1024u);
    for (size_t index = 0; index < std::size(failures); ++index) {
        std::string number = std::to_string(index);
        EXPECT_EQ(masked_error_address(session.file("RUN" + number + ".TXT")), failures[index].output)
            << failures[index].device;
        PeekDump after = peek_dump(session.file("AFTER" + number + ".BIN"));
        EXPECT_EQ(after.vectors, found.vectors) << failures[index].device;
        EXPECT_EQ(after.break_checking, found.break_checking) << failures[index].device;
    }
}

INSTANTIATE_TEST_SUITE_P(Arithmetics, FailingDevice, testing::ValuesIn(BOTH_ARITHMETICS),
                         testing::PrintToStringParamName());

}  // namespace
