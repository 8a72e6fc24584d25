// The integer engine of the decimal conversion in NUMBERS.COM, the Open
// Watcom build where int has 16 bits, against the same source built for the
// host: the same bits for every case, the subnormal results included; and
// the 64-bit value's word spelling, on the 8086's own instructions, against
// the host's portable one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/dos/dosbox_session.h"
#include "tests/dos/number_engine_cases.h"

namespace {

std::string host_line(NumberEngineCase tested) {
    uint8_t line[NUMBER_CASE_LINE_LENGTH];
    number_case_line(tested, line);
    return std::string(line, line + NUMBER_CASE_LINE_LENGTH - 1);
}

TEST(NumberEngine, SameBitsAsTheHostBuild) {
    DosboxSession session;
    session.add_program(LAPDOZER_NUMBERS_PROBE);
    session.add_run("NUMBERS", "", "NUMBERS.TXT");
    ASSERT_TRUE(session.run()) << session.log();
    std::istringstream dos(session.file("NUMBERS.TXT"));

    std::string line;
    for (const NumberEngineCase& tested : FIXED_NUMBER_CASES) {
        ASSERT_TRUE(std::getline(dos, line));
        EXPECT_EQ(line, host_line(tested));
    }
    uint32_t seed = NUMBER_CASE_SEED;
    for (uint16_t index = 0; index < GENERATED_NUMBER_CASE_COUNT; ++index) {
        ASSERT_TRUE(std::getline(dos, line)) << "generated case " << index;
        EXPECT_EQ(line, host_line(generated_number_case(seed))) << "generated case " << index;
    }
    for (uint64_t left : UNSIGNED64_CASES) {
        for (uint64_t right : UNSIGNED64_CASES) {
            ASSERT_TRUE(std::getline(dos, line)) << std::hex << left << " and " << right;
            uint8_t expected[UNSIGNED64_CASE_LINE_LENGTH];
            unsigned64_case_line(left, right, expected);
            EXPECT_EQ(line, std::string(expected, expected + UNSIGNED64_CASE_LINE_LENGTH - 1))
                << std::hex << left << " and " << right;
        }
    }
    EXPECT_FALSE(std::getline(dos, line));
}

}  // namespace
