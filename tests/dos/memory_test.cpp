// LAPDOZER.COM in memory blocks smaller than a segment: where the block does
// not hold the program's variables and stack, the run ends at once with
// nothing written and nothing changed; where it does, the program runs as
// usual.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/dos/dosbox_session.h"
#include "tests/dos/peek.h"
#include "tests/dos/program_map.h"

namespace {

struct Block {
    int kilobytes;
    bool runs;
};

class Memory : public testing::TestWithParam<std::tuple<Block, Arithmetic>> {};

TEST_P(Memory, TooLittleEndsTheRunAtOnce) {
    // 12 KB don't hold the variables and the stack, 24 KB do.
    ASSERT_GT(memory_reach(), 12u * 1024);
    ASSERT_LT(memory_reach(), 24u * 1024);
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
                         testing::Combine(testing::Values(Block{12, false}, Block{24, true}, Block{48, true}),
                                          testing::ValuesIn(BOTH_ARITHMETICS)),
                         [](const testing::TestParamInfo<std::tuple<Block, Arithmetic>>& block) {
                             return std::to_string(std::get<0>(block.param).kilobytes) + "KB_" +
                                    arithmetic_name(std::get<1>(block.param));
                         });

}  // namespace
