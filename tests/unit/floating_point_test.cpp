#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "runtime/frame/program_entries.h"
#include "runtime/numbers/arithmetic_mode.h"
#include "runtime/numbers/floating_point.h"
#include "runtime/numbers/x87_arithmetic.h"
#include "tests/case_name.h"
#include "tests/unit/number_test_support.h"

namespace {

using platform_double::state;

const std::string REPORT = "Delay time until standby, set at 3 hour(s), 45 minute(s).\r\n";

// Each entry ends with a NUL and one more NUL ends the block, so an empty list gives a single NUL.
std::vector<uint8_t> environment_of(std::initializer_list<std::string> entries) {
    std::vector<uint8_t> block;
    for (const std::string& entry : entries) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(0);
    }
    block.push_back(0);
    return block;
}

struct SetUpRun {
    std::string output;
    ArithmeticMode::Kind mode;
};

// The reset comes first, since the fields set after it must survive until the run. Byte 0xC9 holds
// the hours and 0xC8 the minutes, which makes REPORT the answer to an empty tail. The equipment
// word names a coprocessor by default, so software arithmetic then has to come from the
// environment.
SetUpRun run_program_with(std::vector<uint8_t> environment, const std::string& tail = "",
                     uint16_t equipment = platform::EQUIPMENT_COPROCESSOR) {
    platform_double::reset();
    state.environment = std::move(environment);
    state.equipment_word = equipment;
    state.command_tail = tail + "\r";
    state.bios_data[0xC9] = 3;
    state.bios_data[0xC8] = 45;
    platform_double::run_program();
    return {state.output, arithmetic_mode()};
}

constexpr auto COPROCESSOR = ArithmeticMode::coprocessor;
constexpr auto SOFTWARE = ArithmeticMode::software;

struct EnvironmentCase {
    std::vector<uint8_t> environment;
    std::string first_line;  // written before anything else
    ArithmeticMode::Kind mode;
};

void PrintTo(const EnvironmentCase& tested, std::ostream* out) {
    // The entries, a blank between two.
    std::string entries(tested.environment.begin(), tested.environment.end());
    while (!entries.empty() && entries.back() == '\0') entries.pop_back();
    std::replace(entries.begin(), entries.end(), '\0', ' ');
    *out << testing::PrintToString(entries);
}

class No87 : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(No87, ChoosesTheArithmeticAndWritesItsValueFirst) {
    const EnvironmentCase& tested = GetParam();
    SetUpRun run = run_program_with(tested.environment);
    EXPECT_EQ(run.output, tested.first_line + REPORT);
    EXPECT_EQ(run.mode, tested.mode);
}

// The name must start an entry, in capitals, with = directly after it; the first such entry wins.
// Leading blanks of the value are dropped and trailing ones kept, and a tab is no blank. An empty
// or blank value writes no line but still chooses software.
INSTANTIATE_TEST_SUITE_P(
    Environments, No87,
    testing::Values(EnvironmentCase{environment_of({"NO87=  hello  "}), "hello  \r\n", SOFTWARE},
                    EnvironmentCase{environment_of({"NO87=   "}), "", SOFTWARE},
                    EnvironmentCase{environment_of({"NO87="}), "", SOFTWARE},
                    EnvironmentCase{environment_of({"NO87=\tx"}), "\tx\r\n", SOFTWARE},
                    EnvironmentCase{environment_of({"no87=1"}), "", COPROCESSOR},
                    EnvironmentCase{environment_of({"NO87"}), "", COPROCESSOR},
                    EnvironmentCase{environment_of({"NO87 =1"}), "", COPROCESSOR},
                    EnvironmentCase{environment_of({"XNO87=1", "PATH=NO87=1"}), "", COPROCESSOR},
                    EnvironmentCase{environment_of({"PATH=/bin", "N", "NO87=first", "NO87=second"}), "first\r\n",
                                    SOFTWARE},
                    EnvironmentCase{environment_of({}), "", COPROCESSOR}),
    CaseName());

// A value goes out in pieces: around each length where a piece fills, with
// or without its line end, every byte arrives once and in order.
TEST(No87, ValuesOfEveryLengthArriveWhole) {
    for (size_t length : {1u, 61u, 62u, 63u, 64u, 65u, 127u, 128u, 129u, 1000u, 32000u}) {
        std::string value;
        for (size_t index = 0; index < length; ++index) value += static_cast<char>('!' + index % 90);
        SetUpRun run = run_program_with(environment_of({"PATH=/bin", "NO87=" + value, "X=1"}));
        EXPECT_EQ(run.output, value + "\r\n" + REPORT) << length << " bytes";
    }
}

// The bytes are left as the reset made them, which is why the report shows 0 and 0. With no block
// to search, the equipment word alone decides.
TEST(No87, NoEnvironmentBlock) {
    platform_double::reset();
    state.has_environment = false;
    platform_double::run_program();
    EXPECT_EQ(state.output, "Delay time until standby, set at 0 hour(s), 0 minute(s).\r\n");
    EXPECT_EQ(arithmetic_mode(), COPROCESSOR);
}

TEST(No87, WithoutCoprocessorTheEquipmentWordChoosesSoftware) {
    SetUpRun run = run_program_with(environment_of({"PATH=/bin"}), "", 0);
    EXPECT_EQ(run.output, REPORT);
    EXPECT_EQ(run.mode, SOFTWARE);
}

// The six characters are the value, its line end and the line end that opens the error report.
TEST(No87, ValueComesBeforeARunTimeErrorReport) {
    SetUpRun run = run_program_with(environment_of({"NO87=on"}), "40000");
    EXPECT_EQ(run.output.substr(0, 6), "on\r\n\r\n");
    EXPECT_NE(run.output.find(text_of(ERROR_OVERFLOW)), std::string::npos) << run.output;
}

// -4E-324 is the smallest negative subnormal to the coprocessor, -0 to the
// software arithmetic: -1 hour(s) is stored as 255, or 0,0 reports.
TEST(No87, TheModesDifferBelowTheNormalRange) {
    // Hours are rounded down, not toward zero, so even the smallest value below 0 becomes -1.
    EXPECT_EQ(run_program_with(environment_of({}), "-4E-324").output,
              "Delay time until standby, reset to 255 hour(s), 0 minute(s).\r\n");
    EXPECT_EQ(run_program_with(environment_of({"NO87=1"}), "-4E-324").output, "1\r\n" + REPORT);
}

// When both flags are set, division by zero is reported before overflow.
TEST(ArithmeticFault, MapsEachFaultToItsError) {
    const std::pair<uint16_t, ErrorCode> cases[] = {
        {FAULT_INVALID_OPERATION, ERROR_OVERFLOW},
        {FAULT_DIVISION_BY_ZERO, ERROR_DIVISION_BY_ZERO},
        {FAULT_OVERFLOW, ERROR_OVERFLOW},
        {FAULT_DIVISION_BY_ZERO | FAULT_OVERFLOW, ERROR_DIVISION_BY_ZERO},
    };
    for (auto [fault, error] : cases) {
        // A lambda cannot capture a structured binding before C++20, so the value is copied into a
        // plain variable.
        uint16_t faults = fault;
        // The body has no return statement, so raise_arithmetic_fault must not come back; the
        // stated int gives run_call a result type.
        auto outcome = run_call(SOFTWARE, [faults]() -> int {
            raise_arithmetic_fault(faults);
        });
        EXPECT_EQ(outcome.error, error) << fault;
    }
}

// The coprocessor itself, where the build has one.
class Coprocessor : public testing::Test {
protected:
    // The skip acts only at run time. The if constexpr blocks in the tests are still needed to
    // keep x87 instructions out of a build without the unit.
    void SetUp() override {
        if (!x87::BUILT) GTEST_SKIP() << "no x87 unit";
    }
};

// 1.0 as a double's bits.
const Unsigned64 ONE = from_uint64(0x3FF0000000000000);

// Bit 6 of the control word is reserved; from the 80387 on it reads as 1.
constexpr uint16_t RESERVED_CONTROL = 0x0040;
// Needed only for comparisons with START_CONTROL_WORD; two raw readings of the same unit can be
// compared as they are.
uint16_t control_word_read() { return static_cast<uint16_t>(x87::control_word() & ~RESERVED_CONTROL); }

uint16_t status_word() {
    uint16_t status = 0;
    // The no-wait form is needed: fstsw would first deliver a pending unmasked fault as a trap.
    if constexpr (x87::BUILT) asm volatile("fnstsw %0" : "=m"(status));
    return status;
}

TEST_F(Coprocessor, SetUpLoadsTheStartWordAndShutDownPutsBackTheOneFound) {
    uint16_t found = x87::control_word();
    start_arithmetic(COPROCESSOR);
    EXPECT_EQ(control_word_read(), START_CONTROL_WORD);
    shutdown_floating_point();
    EXPECT_EQ(x87::control_word(), found);
}

// Shutting down in this mode must not touch the unit either, as no word was loaded that would need
// putting back.
TEST_F(Coprocessor, SoftwareArithmeticLeavesTheUnitAlone) {
    uint16_t found = x87::control_word();
    start_arithmetic(SOFTWARE);
    EXPECT_EQ(x87::control_word(), found);
    shutdown_floating_point();
}

// Covers both ways out of a run: the normal end, and the end by a run-time error, which 40000
// causes.
TEST_F(Coprocessor, ARunLeavesTheControlWordAsFound) {
    uint16_t found = x87::control_word();
    run_program_with(environment_of({}), "1,30");
    EXPECT_EQ(x87::control_word(), found);
    run_program_with(environment_of({}), "40000");
    EXPECT_EQ(x87::control_word(), found);
}

TEST_F(Coprocessor, ResetEmptiesTheStackAndClearsTheFlags) {
    if constexpr (x87::BUILT) {
        start_arithmetic(COPROCESSOR);
        // 1/3 sets the inexact flag; the pushed value moves the stack top.
        static const double three = 3;
        asm volatile("fld1\n\tfdivl %0" : : "m"(three) : "st");
        // 0x3800 is the stack top field and 0x0020 the inexact flag; this makes sure that the
        // reset has something to undo.
        EXPECT_NE(status_word() & 0x3820, 0);
        reset_floating_point();
        EXPECT_EQ(status_word(), 0);  // no flags, top of stack 0
        EXPECT_EQ(control_word_read(), START_CONTROL_WORD);
        shutdown_floating_point();
    }
}

// The 16-bit store of a number that is no whole integer, under the start
// word: rounded to nearest, and an invalid operation when the result does
// not fit, which the host's spelling of the store meets as the status word
// it leaves. A store leaves the register stack as it found it; after a
// fault the report's reset empties it.
TEST_F(Coprocessor, TheStoreRoundsOrFaultsAsTheControlWordSays) {
    const struct {
        double value;
        int16_t stored;
        ErrorCode error;
    } cases[] = {
        {2.5, 2, 0},
        {3.5, 4, 0},
        {-2.5, -2, 0},
        {32767.4, 32767, 0},
        {-32768.5, -32768, 0},
        {32767.5, 0, ERROR_OVERFLOW},
        {-32768.6, 0, ERROR_OVERFLOW},
        {40000.0, 0, ERROR_OVERFLOW},
        {1e300, 0, ERROR_OVERFLOW},
        {std::numeric_limits<double>::infinity(), 0, ERROR_OVERFLOW},
        {std::numeric_limits<double>::quiet_NaN(), 0, ERROR_OVERFLOW},
    };
    for (const auto& tested : cases) {
        Unsigned64 bits = from_uint64(std::bit_cast<uint64_t>(tested.value));
        auto outcome = run_call(COPROCESSOR, [bits] {
            int16_t stored = x87::to_integer16(bits);
            EXPECT_EQ(status_word() & 0x3800, 0);  // the stack as found
            return stored;
        });
        EXPECT_EQ(outcome.error, tested.error) << tested.value;
        if (tested.error == 0) EXPECT_EQ(outcome.value, tested.stored) << tested.value;
        else EXPECT_EQ(status_word() & 0x38FF, 0) << tested.value;  // stack empty, flags clear
    }
}

// With the invalid operation masked the store gives the integer indefinite,
// raises nothing and leaves the register stack as it found it.
TEST_F(Coprocessor, AMaskedInvalidStoreGivesTheIntegerIndefinite) {
    Unsigned64 bits = from_uint64(std::bit_cast<uint64_t>(40000.0));
    auto outcome = run_call(COPROCESSOR, [bits] {
        x87::initialize(0x037F);
        int16_t stored = x87::to_integer16(bits);
        EXPECT_EQ(status_word() & 0x3800, 0);
        return stored;
    });
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.value, -32768);
}

// A fault that the coprocessor's interrupt brought during the 16-bit store
// (its status word kept by the NMI's entry, the unit's flags cleared) is
// raised by the store once its sequence ends, read against the control word
// in force.
TEST_F(Coprocessor, TheStoreRaisesTheFaultThatTheInterruptKept) {
    if constexpr (x87::BUILT) {
        const struct {
            uint16_t control;
            uint16_t status;
            ErrorCode error;
        } cases[] = {
            {START_CONTROL_WORD, 0x0081, ERROR_OVERFLOW},                 // invalid operation
            {START_CONTROL_WORD, 0x0084, ERROR_DIVISION_BY_ZERO},
            {START_CONTROL_WORD, 0x00A8, ERROR_OVERFLOW},                 // overflow, inexact
            {START_CONTROL_WORD, 0x0085, ERROR_OVERFLOW},                 // invalid comes first
            {START_CONTROL_WORD | 0x0001, 0x0085, ERROR_DIVISION_BY_ZERO},  // invalid masked
            {START_CONTROL_WORD & ~0x0300, 0x0084, ERROR_DIVISION_BY_ZERO},  // another precision
        };
        for (const auto& tested : cases) {
            uint16_t control = tested.control;
            uint16_t status = tested.status;
            auto outcome = run_call(COPROCESSOR, [control, status]() -> int {
                x87::initialize(control);
                state.coprocessor_faults = status;
                return x87::to_integer16(ONE);
            });
            EXPECT_EQ(outcome.error, tested.error) << std::hex << tested.control << " " << tested.status;
        }
    }
}

// The kept fault is taken with its raise, so that no later store raises it
// again; a store that meets no fault gives its value.
TEST_F(Coprocessor, AKeptFaultIsTakenOnce) {
    if constexpr (x87::BUILT) {
        auto faulted = run_call(COPROCESSOR, []() -> int {
            state.coprocessor_faults = 0x0081;
            return x87::to_integer16(ONE);
        });
        EXPECT_EQ(faulted.error, ERROR_OVERFLOW);
        EXPECT_EQ(state.coprocessor_faults, 0);
        auto clean = run_call(COPROCESSOR, []() -> int { return x87::to_integer16(ONE); });
        EXPECT_EQ(clean.error, 0);
        EXPECT_EQ(clean.value, 1);
    }
}

}  // namespace
