// LAPDOZER.COM unpacks at start-up the program image that the link made,
// byte for byte. In less memory than it needs, the unpacking and the program
// itself each end the run at once, with nothing written and nothing changed,
// when their part does not fit; in a block smaller than 64 KB that holds
// both, the program runs as usual.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/dos/dosbox_session.h"
#include "tests/dos/peek.h"
#include "tests/dos/program_map.h"

namespace {

TEST(Unpacking, GivesTheLinkedImage) {
    std::string image = read_file(LAPDOZER_IMAGE);
    ASSERT_GT(image.size(), 0u);
    DosboxSession session;
    session.add_program(LAPDOZER_COM);
    session.add_program(LAPDOZER_DOS_TOOLS "/UNPACKED.COM");
    session.add_line("UNPACKED " + std::to_string(image.size()) + " IMAGE.BIN");
    session.add_run("LAPDOZER", "1,30", "RUN.TXT");
    ASSERT_TRUE(session.run()) << session.log();
    EXPECT_TRUE(session.file("IMAGE.BIN") == image);
}

struct Block {
    int kilobytes;
    bool runs;
};

class Memory : public testing::TestWithParam<std::tuple<Block, Arithmetic>> {};

TEST_P(Memory, TooLittleEndsTheRunAtOnce) {
    // 12 KB don't hold the image and its packed stream, 24 KB hold them but
    // not the program's variables and stack, 48 KB hold everything.
    ASSERT_GT(memory_reach(), 24u * 1024);
    ASSERT_LT(memory_reach(), 48u * 1024);
    const auto& [block, arithmetic] = GetParam();
    DosboxSession session(arithmetic);
    session.add_program(LAPDOZER_COM);
    session.add_program(LAPDOZER_DOS_TOOLS "/PEEK.COM");
    session.add_program(LAPDOZER_DOS_TOOLS "/HOLD.COM");
    session.add_run("LAPDOZER", "2,0", "FIRST.TXT");
    session.add_line("HOLD " + std::to_string(block.kilobytes));
    session.add_line("PEEK BEFORE.BIN");
    session.add_run("LAPDOZER", "1,30", "RUN.TXT");
    session.add_line("PEEK AFTER.BIN");
    ASSERT_TRUE(session.run()) << session.log();

    ASSERT_EQ(session.file("FIRST.TXT"), "Delay time until standby, reset to 2 hour(s), 0 minute(s).\r\n");
    PeekDump before = peek_dump(session.file("BEFORE.BIN"));
    PeekDump after = peek_dump(session.file("AFTER.BIN"));
    ASSERT_EQ(before.vectors.size(), 1024u);
    EXPECT_EQ(after.vectors, before.vectors);
    EXPECT_EQ(after.break_checking, before.break_checking);
    EXPECT_EQ(after.low_memory, before.low_memory);
    if (block.runs) {
        EXPECT_EQ(session.file("RUN.TXT"), "Delay time until standby, reset to 1 hour(s), 30 minute(s).\r\n");
        EXPECT_EQ(after.bios_data[0xC9], 1);
        EXPECT_EQ(after.bios_data[0xC8], 30);
    } else {
        EXPECT_EQ(session.file("RUN.TXT"), "");
        EXPECT_EQ(after.bios_data, before.bios_data);
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, Memory,
                         testing::Combine(testing::Values(Block{12, false}, Block{24, false}, Block{48, true}),
                                          testing::ValuesIn(BOTH_ARITHMETICS)),
                         [](const testing::TestParamInfo<std::tuple<Block, Arithmetic>>& block) {
                             return std::to_string(std::get<0>(block.param).kilobytes) + "KB_" +
                                    arithmetic_name(std::get<1>(block.param));
                         });

}  // namespace
