// LAPDOZER.COM with a standard output that takes fewer bytes than it is
// given, or refuses them: a file on a full disk, and the failing device's
// short count and error. The run stops writing there, still stores the
// pair, puts back everything it took over, and ends with return code 1.
#include <gtest/gtest.h>

#include <string>

#include "tests/dos/dosbox_session.h"
#include "tests/dos/peek.h"

namespace {

// A 160 KB floppy of FAT12 with one cluster of 512 bytes free, every other
// one marked bad: a file on it fills the disk at its 513th byte.
std::string nearly_full_floppy() {
    constexpr unsigned SECTOR = 512, SECTORS = 320, ROOT_ENTRIES = 64;
    constexpr unsigned DATA_START = 1 + 2 + ROOT_ENTRIES * 32 / SECTOR;
    constexpr unsigned CLUSTERS = SECTORS - DATA_START;
    constexpr unsigned FREE_CLUSTER = 2;
    std::string image(SECTOR * SECTORS, '\0');
    auto put_word = [&image](unsigned at, unsigned value) {
        image[at] = static_cast<char>(value & 0xFF);
        image[at + 1] = static_cast<char>(value >> 8);
    };
    image.replace(0, 11, "\xEB\x3C\x90LAPDOZER");
    put_word(11, SECTOR);
    image[13] = 1;    // a sector a cluster
    put_word(14, 1);  // the boot sector
    image[16] = 2;    // two FATs of a sector each
    put_word(17, ROOT_ENTRIES);
    put_word(19, SECTORS);
    image[21] = static_cast<char>(0xFE);
    put_word(22, 1);
    put_word(24, 8);  // sectors a track
    put_word(26, 1);  // heads
    put_word(510, 0xAA55);
    for (unsigned fat = 0; fat < 2; ++fat) {
        unsigned start = SECTOR * (1 + fat);
        for (unsigned cluster = 0; cluster < CLUSTERS + 2; ++cluster) {
            unsigned entry = cluster == 0 ? 0xFFE : cluster == 1 ? 0xFFF : cluster == FREE_CLUSTER ? 0 : 0xFF7;
            unsigned at = start + cluster * 3 / 2;
            unsigned word = static_cast<unsigned>(static_cast<uint8_t>(image[at])) |
                            static_cast<unsigned>(static_cast<uint8_t>(image[at + 1])) << 8;
            word = cluster % 2 == 0 ? (word & 0xF000) | entry : (word & 0x000F) | entry << 4;
            put_word(at, word);
        }
    }
    return image;
}

const std::string SET_LINE = "Delay time until standby, reset to 7 hour(s), 3 minute(s).\r\n";

struct Failure {
    const char* before;  // a line that makes standard output fail, or nothing
    const char* tail;
    const char* output;  // where standard output goes
    const char* after;
    int return_code;
    size_t bytes_kept;   // how many of the output's bytes the file holds
    int minutes;         // the minutes byte after the run
};

class WriteError : public testing::TestWithParam<Arithmetic> {};

TEST_P(WriteError, StopsWritingAndEndsWithReturnCode1) {
    const Failure failures[] = {
        {nullptr, "h", "D:\\S.TXT", nullptr, 1, 512, 0},
        {"FAILDEV short", "7,1", "S.TXT", "FAILDEV off", 1, 0, 1},
        {"FAILDEV refuse 05", "7,2", "S.TXT", "FAILDEV off", 1, 0, 2},
        {nullptr, "7,3", "S.TXT", nullptr, 0, SET_LINE.size(), 3},
    };
    DosboxSession session(GetParam());
    session.add_floppy('D', nearly_full_floppy());
    session.add_program(LAPDOZER_COM);
    session.add_program(LAPDOZER_DOS_TOOLS "/PEEK.COM");
    session.add_program(LAPDOZER_DOS_TOOLS "/FAILDEV.COM");
    session.add_run("LAPDOZER", "h", "HELP.TXT");
    session.add_run("LAPDOZER", "7,0", "FIRST.TXT");
    session.add_line("PEEK FOUND.BIN");
    for (size_t index = 0; index < std::size(failures); ++index) {
        std::string number = std::to_string(index);
        if (failures[index].before != nullptr) session.add_line(failures[index].before);
        session.add_run("LAPDOZER", failures[index].tail, failures[index].output);
        // The shell makes the file of a redirection also when the condition
        // does not hold.
        session.add_line("IF ERRORLEVEL 1 ECHO 1 >ONE" + number + ".TXT");
        session.add_line("IF ERRORLEVEL 2 ECHO 2 >TWO" + number + ".TXT");
        if (failures[index].after != nullptr) session.add_line(failures[index].after);
        session.add_line("COPY " + std::string(failures[index].output) + " OUT" + number + ".TXT");
        session.add_line("PEEK AFTER" + number + ".BIN");
    }
    ASSERT_TRUE(session.run()) << session.log();

    std::string help = session.file("HELP.TXT");
    ASSERT_GT(help.size(), 512u);
    PeekDump found = peek_dump(session.file("FOUND.BIN"));
    ASSERT_EQ(found.vectors.size(), 1024u);
    for (size_t index = 0; index < std::size(failures); ++index) {
        const Failure& failure = failures[index];
        std::string number = std::to_string(index);
        std::string name = std::string(failure.before != nullptr ? failure.before : failure.output) + " " + failure.tail;
        int return_code = session.file("TWO" + number + ".TXT") != "" ? 2 : session.file("ONE" + number + ".TXT") != "" ? 1 : 0;
        EXPECT_EQ(return_code, failure.return_code) << name;
        std::string whole = failure.tail == std::string("h") ? help : SET_LINE;
        EXPECT_EQ(session.file("OUT" + number + ".TXT"), whole.substr(0, failure.bytes_kept)) << name;
        PeekDump after = peek_dump(session.file("AFTER" + number + ".BIN"));
        EXPECT_EQ(after.bios_data[0xC9], 7) << name;
        EXPECT_EQ(after.bios_data[0xC8], failure.minutes) << name;
        EXPECT_EQ(after.vectors, found.vectors) << name;
        EXPECT_EQ(after.break_checking, found.break_checking) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Arithmetics, WriteError, testing::ValuesIn(BOTH_ARITHMETICS),
                         testing::PrintToStringParamName());

}  // namespace
