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

// Texts beside the midpoint below a whole number, where the result is right
// only if each product of the decimal conversion keeps 64 bits and rounds to
// nearest before the one rounding to a double: with 53-bit products, as a
// coprocessor left at double precision computes them, every one of them
// comes out on the other whole number. Each group's texts are the same value
// in other forms, or their neighbours above and below the midpoint.
const std::vector<std::string> PRODUCT_CHAIN_TAILS = {
    "0.999999999999999904,1", "1.99999999999999969,0", "9.99999999999999871,0", "0.0999999999999999871E2,0",
    "999999999999999871D-17,0", "15.9999999999999992,0", "23.9999999999999983,0", "24.9999999999999983,0",
    "1,58.9999999999999965", "1,59.9999999999999965", "32767.9999999999949,0", "32767.99999999999818,0",
};

// The exact midpoints themselves: the digits after the eighteenth are
// dropped, so each result lies on the whole number below the one that a
// correctly rounded conversion of the whole text gives.
const std::vector<std::string> DROPPED_DIGIT_TAILS = {
    "23.9999999999999982236431605997495353221893310546875,0",
    "24.9999999999999982236431605997495353221893310546875,0",
    "1,59.999999999999996447286321199499070644378662109375",
    "32767.999999999998181010596454143524169921875,0",
};

// Magnitudes at and below 2^-1022, where the decimal conversion's exponents
// go negative and the subnormal grid keeps fewer bits: a tiny positive
// number rounds down to 0, a tiny negative one to -1, and one that became 0
// (-0) gives 0. Around 2^-1075 the coprocessor's rounding and the software
// arithmetic's truncation part.
const std::vector<std::string> TINY_MAGNITUDE_TAILS = {
    "1E-310,1", "-2.2250738585072014E-308,2", "-2.2250738585072011E-308,3", "-4.9406564584124654E-324,4",
    "-2.4703282292062328E-324,5", "-2.4703282292062327E-324,6", "-1E-330,7", "-1E-346,8", "-1E-32767,9",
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
    tails.insert(tails.end(), PRODUCT_CHAIN_TAILS.begin(), PRODUCT_CHAIN_TAILS.end());
    tails.insert(tails.end(), DROPPED_DIGIT_TAILS.begin(), DROPPED_DIGIT_TAILS.end());
    tails.insert(tails.end(), TINY_MAGNITUDE_TAILS.begin(), TINY_MAGNITUDE_TAILS.end());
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
