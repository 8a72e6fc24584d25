// LAPDOZER.COM in DOSBox with its standard output redirected to a file,
// against the host build given the same command tails in the same order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/dos/dosbox_session.h"

namespace {

// DOSBox's shell drops blanks at the end of a command line and treats < > |
// as redirection, so tails that end in a blank or hold those bytes have no
// DOS form; every other byte reaches the program as typed.
const std::vector<std::string> EDGE_TAILS = {
    "", "h", "H", "h,5", "   h", "hh", "h x", "0,0", "0", ",,", "2", ",30", "1,,30", "1,30,5",
    "24,59", "25,0", "24,60", "30,70", "-1,0", "1.9,0", "1, 30", "1e1,5", "&H18,0", "&h1f,&o17",
    "40000,0", "1E400,0", "1.5%,0", "30,40000", "12abc,1", "1 2,3", "- 7,1", ".5,5", "1d-1,2",
    "&HFFFF,1", "&H10000,1", "&HFFFF&,1", "12%,12&", "1E400%,0", "-1E-400,3", "24.9999999999999999,1",
    "23.99999999999999999,1", "32767.9", "-32768,1", "1\t,\t2", "-3E-324,1", "-1E-310,2", "1,30",
};

// Short tails over the bytes that the command and the number grammar care
// about, from a fixed seed so that every run tries the same ones.
std::vector<std::string> generated_tails(unsigned count) {
    const std::string alphabet = "0123456789,,,..-+eEdD&&hHoO%#!  \tax";
    uint32_t seed = 20240601;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    std::vector<std::string> tails;
    while (tails.size() < count) {
        std::string tail;
        uint32_t length = 1 + next(12);
        for (uint32_t index = 0; index < length; ++index) tail += alphabet[next(static_cast<uint32_t>(alphabet.size()))];
        if (tail.back() == ' ' || tail.back() == '\t') continue;
        tails.push_back(tail);
    }
    return tails;
}

std::string output_name(size_t index) {
    char name[32];
    snprintf(name, sizeof name, "O%zu.TXT", index);
    return name;
}

// The arithmetic of a run: DOSBox always has a coprocessor in its equipment
// word, which a tool can clear; a host always has its x87 unit, and NO87 of
// blanks only gives it the software arithmetic without a line of output, as
// an empty NO87 does on both.
struct Arithmetic {
    const char* name;
    std::vector<std::string> dos_lines;  // before the runs
    std::map<std::string, std::string> host_environment;
};

TEST(RedirectedStream, SameBytesAsTheHostBuild) {
    std::vector<std::string> tails = EDGE_TAILS;
    for (const std::string& tail : generated_tails(60)) tails.push_back(tail);
    const Arithmetic arithmetics[] = {
        {"coprocessor", {}, {}},
        {"no coprocessor", {"SETTING equipment 0"}, {{"NO87", " "}}},
        {"NO87 empty", {"SETTING equipment 1", "SETTING no87"}, {{"NO87", ""}}},
        {"NO87 printed", {"SET NO87=  1.5 x"}, {{"NO87", "  1.5 x"}}},
    };

    DosboxSession session;
    session.add_program(LAPDOZER_COM);
    size_t run = 0;
    for (const Arithmetic& arithmetic : arithmetics) {
        for (const std::string& line : arithmetic.dos_lines) session.add_line(line);
        for (const std::string& tail : tails) session.add_run("LAPDOZER", tail, output_name(run++));
    }
    ASSERT_TRUE(session.run()) << session.log();

    // The host build keeps the BIOS bytes in its state folder, so one folder
    // for the whole sequence lets sets and reports follow each other as in
    // the DOSBox session, whose BIOS bytes start at 0.
    TemporaryFolder state;
    run = 0;
    for (const Arithmetic& arithmetic : arithmetics) {
        for (const std::string& tail : tails) {
            Invocation invocation;
            invocation.arguments = {tail};
            invocation.environment = arithmetic.host_environment;
            invocation.environment["XDG_STATE_HOME"] = state.path();
            // Every path prints a line, so an empty file is a run that never happened.
            std::string dos = session.file(output_name(run++));
            EXPECT_NE(dos, "") << arithmetic.name << " tail [" << tail << "]";
            EXPECT_EQ(masked_error_address(dos), masked_error_address(run_program(invocation).output))
                << arithmetic.name << " tail [" << tail << "]";
        }
    }
}

}  // namespace
