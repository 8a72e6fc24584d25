/*
 * Checks how number text becomes a double and then a 16-bit integer, under both arithmetic modes.
 * argument_outcome takes a text all the way to an int16_t or an error code, scan_outcome stops at
 * the bits of the scanned double, and run_call runs round_down and to_integer16 on values built
 * directly from bits. An error of 0 means success throughout. Tables of texts feed the
 * ArgumentNumber and ScanNumber suites, while BothModes repeats each of its test bodies once per
 * mode. One BothModes test ties the routes together by comparing the whole path with its separate
 * steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/numbers/argument_number.h"
#include "runtime/numbers/arithmetic_mode.h"
#include "tests/case_name.h"
#include "tests/unit/number_test_support.h"

namespace {

// Either a value with error 0 or an error code with a value of 0 that merely fills the field. The
// test looks at error first and compares value only when error is 0.
struct Expected {
    int16_t value;
    ErrorCode error;
};
constexpr Expected gives(int16_t value) { return {value, 0}; }
constexpr Expected raises(ErrorCode error) { return {0, error}; }

struct Case {
    std::string text;
    Expected expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as Case. PrintToString quotes and escapes the text, which keeps tabs, line feeds and
// CRs visible in a failure message.
void PrintTo(const Case& tested, std::ostream* out) { *out << testing::PrintToString(tested.text); }

// The same in both arithmetic modes.
class ArgumentNumber : public testing::TestWithParam<Case> {};

// Both modes run inside one test, so each row must hold in either of them. A text whose result
// depends on the mode cannot go in this table; it belongs in a test that names the mode.
TEST_P(ArgumentNumber, Gives) {
    const Case& tested = GetParam();
    for (ArithmeticMode::Kind mode : {ArithmeticMode::coprocessor, ArithmeticMode::software}) {
        auto outcome = argument_outcome(tested.text, mode);
        EXPECT_EQ(outcome.error, tested.expected.error) << "mode " << int(mode);
        // After an expected error the value is left unchecked, because the 0 set by raises is no
        // promise about what a failed call leaves there.
        if (tested.expected.error == 0) {
            EXPECT_EQ(outcome.value, tested.expected.value) << "mode " << int(mode);
        }
    }
}

// 1E-16 below 25. Doubles just under 25 are about 3.6E-15 apart, so the nearest one is 25 itself,
// and rounding down afterwards gives 25, not 24.
const std::string NINES_16 = "24.9999999999999999";
// Together with ZEROS_255 this brackets the 255-character limit. In ZEROS_254 + "1" the digit is
// character 255 and counts, giving 1; in ZEROS_255 + "1" it is character 256 and is not seen,
// giving 0. The rows with leading blanks or "&H" still give 1, so neither uses up the limit.
const std::string ZEROS_254(254, '0');
const std::string ZEROS_255(255, '0');

// Type marks and radix forms interact. "&HFFFF" is a 16-bit pattern and gives -1, but "&HFFFF&" is
// 65535 and overflows. "&H-FFFFFFFF" negates the 32-bit value -1 and gives 1. The mark % or &
// demands an integer that fits its own type, else the error is a type mismatch: "1E2%" fails
// although 100 is whole, because it has an exponent. "-2147483648&" satisfies the mark and fails
// later, in the 16-bit range, so it is an overflow, while "2147483648&" already fails at the mark.
INSTANTIATE_TEST_SUITE_P(
    Texts, ArgumentNumber,
    testing::Values(
        // No number: 0.
        Case{"", gives(0)}, Case{"abc", gives(0)}, Case{"-", gives(0)}, Case{".", gives(0)},
        Case{"E5", gives(0)}, Case{"&", gives(0)}, Case{"-0", gives(0)}, Case{"+", gives(0)},
        // Blanks, tabs, line feeds and CRs.
        Case{" 12", gives(12)}, Case{"1 2", gives(12)}, Case{"- 7", gives(-7)},
        Case{"\t\n12", gives(12)}, Case{"1\r2", gives(12)}, Case{"1 . 5 E 1", gives(15)},
        Case{"1E - 1", gives(0)}, Case{"\r&", raises(ERROR_TYPE_MISMATCH)},
        Case{"\r12", gives(12)}, Case{"12 %", gives(12)},
        // Rounding down, after the rounding to a double.
        Case{"1.5", gives(1)}, Case{"1.9", gives(1)}, Case{"-0.5", gives(-1)}, Case{"-2", gives(-2)},
        Case{"2.9", gives(2)}, Case{".5", gives(0)}, Case{"5.", gives(5)},
        Case{"-0.00000000000000001", gives(-1)}, Case{NINES_16, gives(25)},
        Case{"23.99999999999999999", gives(24)},
        // Exponents.
        Case{"1E3", gives(1000)}, Case{"1D2", gives(100)}, Case{"1e2", gives(100)},
        Case{"1d-1", gives(0)}, Case{"5E", gives(5)}, Case{"5E+", gives(5)}, Case{"1E-32767", gives(0)},
        Case{"1E99999999", raises(ERROR_OVERFLOW)}, Case{"1E-99999999", gives(0)},
        Case{"0.000001E6", gives(1)}, Case{"100000000000000000000E-20", gives(1)},
        // The number ends where the grammar does.
        Case{"12abc", gives(12)}, Case{"1.2.3", gives(1)}, Case{"1-2", gives(1)}, Case{"+-7", gives(0)},
        // The 16-bit range.
        Case{"32767.9", gives(32767)}, Case{"-32768", gives(-32768)}, Case{"32768", raises(ERROR_OVERFLOW)},
        Case{"40000", raises(ERROR_OVERFLOW)}, Case{"-32768.5", raises(ERROR_OVERFLOW)},
        Case{"1E400", raises(ERROR_OVERFLOW)}, Case{"1E300", raises(ERROR_OVERFLOW)},
        Case{"-1E400", raises(ERROR_OVERFLOW)},
        // Radix numbers.
        Case{"&H7FFF", gives(32767)}, Case{"&HFFFF", gives(-1)}, Case{"&H8000", gives(-32768)},
        Case{"&O777", gives(511)}, Case{"&777", gives(511)}, Case{"&17", gives(15)}, Case{"&h1f", gives(31)},
        Case{"&o17", gives(15)}, Case{"&H10000", raises(ERROR_OVERFLOW)}, Case{"&HFFFF&", raises(ERROR_OVERFLOW)},
        Case{"&HFFFFFFFF", gives(-1)}, Case{"&H", gives(0)}, Case{"&HG", gives(0)}, Case{"& H1", gives(0)},
        Case{"&H 1", gives(0)}, Case{"&H-1", gives(-1)}, Case{"&H-FFFFFFFF", gives(1)},
        Case{"&H+10", gives(16)}, Case{"&O177777", gives(-1)}, Case{"&8", gives(0)},
        Case{"&H80000000", raises(ERROR_OVERFLOW)}, Case{"  &H10", gives(16)},
        // Type marks.
        Case{"12%", gives(12)}, Case{"12&", gives(12)}, Case{"12#", gives(12)}, Case{"12!", gives(12)},
        Case{"-32768%", gives(-32768)}, Case{"32767%", gives(32767)}, Case{"1.5%", raises(ERROR_TYPE_MISMATCH)},
        Case{"32768%", raises(ERROR_TYPE_MISMATCH)}, Case{"%", raises(ERROR_TYPE_MISMATCH)},
        Case{"1.5&", raises(ERROR_TYPE_MISMATCH)}, Case{"3000000000&", raises(ERROR_TYPE_MISMATCH)},
        Case{"1E400%", raises(ERROR_TYPE_MISMATCH)}, Case{"1E2%", raises(ERROR_TYPE_MISMATCH)},
        Case{"-2147483648&", raises(ERROR_OVERFLOW)}, Case{"2147483648&", raises(ERROR_TYPE_MISMATCH)},
        Case{"99999999999999999999&", raises(ERROR_TYPE_MISMATCH)}, Case{"12.#", gives(12)},
        Case{"&H%", raises(ERROR_TYPE_MISMATCH)}, Case{"&HFFFF%", gives(-1)}, Case{"&H10000%", raises(ERROR_TYPE_MISMATCH)},
        Case{"&HFFFFFFFF&", raises(ERROR_TYPE_MISMATCH)}, Case{"&H7FFFFFFF&", raises(ERROR_OVERFLOW)},
        Case{"&H-1%", gives(-1)}, Case{"&H1 %", gives(1)}, Case{"&&", raises(ERROR_TYPE_MISMATCH)},
        // A carry beyond 32 bits ends the number right after its digit and
        // makes it no integer for the type marks.
        Case{"&H100000000%", raises(ERROR_TYPE_MISMATCH)}, Case{"&H1000000000%", gives(0)},
        Case{"&O40000000000%", raises(ERROR_TYPE_MISMATCH)},
        // The scan examines at most 255 characters from its start.
        Case{ZEROS_254 + "1", gives(1)}, Case{ZEROS_255 + "1", gives(0)},
        Case{"     " + ZEROS_254 + "1", gives(1)}, Case{"&H" + ZEROS_254 + "1", gives(1)},
        Case{"&H" + ZEROS_255 + "1", gives(0)}, Case{ZEROS_254 + "%", gives(0)},
        Case{"1.5" + std::string(252, ' ') + "%", gives(1)},
        Case{"1.5" + std::string(251, ' ') + "%", raises(ERROR_TYPE_MISMATCH)},
        // Only the first 18 significant digits count; all of them scale.
        Case{"1234567890123456789012345E-21", gives(1234)}, Case{"32767999999999999999", raises(ERROR_OVERFLOW)},
        Case{"0.000000000000000000000000000000000000001E39", gives(1)},
        // -0 and negative subnormals.
        Case{"-1E-400", gives(0)}, Case{"-1E-310", gives(-1)}),
    CaseName());

constexpr auto COPROCESSOR = ArithmeticMode::coprocessor;
constexpr auto SOFTWARE = ArithmeticMode::software;

// The bits that scan_number yields. The values were worked out with exact
// rational arithmetic from the same steps: the digits, the rounded 64-bit
// products and the final rounding.
struct ScanCase {
    const char* text;
    ArithmeticMode::Kind mode;
    // Compared as an integer, not as a double, so that 0 and -0 count as different and a
    // difference in the last bit shows.
    uint64_t bits;
};

void PrintTo(const ScanCase& tested, std::ostream* out) {
    *out << tested.text << (tested.mode == ArithmeticMode::software ? " (software)" : "");
}

class ScanNumber : public testing::TestWithParam<ScanCase> {};

// Each row must scan without an error. Texts that overflow during the scan are covered by
// OverflowAtTheThreshold instead.
TEST_P(ScanNumber, Bits) {
    const ScanCase& tested = GetParam();
    auto outcome = scan_outcome(tested.text, tested.mode);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.value, tested.bits) << std::hex << outcome.value;
}

// Two rows show the dropped 19th digit at work. 1152921504606847105 is 2^60 + 129, just past the
// midpoint 2^60 + 128, yet it is read as 1152921504606847100, or 2^60 + 124, and rounds down to
// 2^60. Likewise 1.797693134862315809E308 lies above the overflow threshold but loses its final 9
// and stays finite. Near 2.47E-324, half the smallest subnormal, the last digit 8 or 7 decides
// between that subnormal and 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScanNumber,
    testing::Values(
        ScanCase{"1", COPROCESSOR, 0x3FF0000000000000}, ScanCase{"30", COPROCESSOR, 0x403E000000000000},
        ScanCase{"0.1", COPROCESSOR, 0x3FB999999999999A}, ScanCase{"1E23", COPROCESSOR, 0x44B52D02C7E14AF6},
        ScanCase{"24.9999999999999999", COPROCESSOR, 0x4039000000000000},
        ScanCase{"1E300", COPROCESSOR, 0x7E37E43C8800759C}, ScanCase{"&HFFFF&", COPROCESSOR, 0x40EFFFE000000000},
        ScanCase{"&H80000000", COPROCESSOR, 0xC1E0000000000000}, ScanCase{"-0", COPROCESSOR, 0},
        // 2^60 + 1664 lies halfway between two doubles and rounds to the
        // even one; the 19th digit is dropped, not rounded, so a text above
        // the halfway point rounds the same way.
        ScanCase{"1152921504606848640", COPROCESSOR, 0x43B0000000000006},
        ScanCase{"1152921504606848649", COPROCESSOR, 0x43B0000000000006},
        ScanCase{"1152921504606847105", COPROCESSOR, 0x43B0000000000000},
        // The largest finite double, and the overflow threshold just above.
        ScanCase{"1.7976931348623157E308", COPROCESSOR, 0x7FEFFFFFFFFFFFFF},
        ScanCase{"1.79769313486231580E308", COPROCESSOR, 0x7FEFFFFFFFFFFFFF},
        ScanCase{"1.797693134862315809E308", COPROCESSOR, 0x7FEFFFFFFFFFFFFF},
        // The subnormal boundary: rounded by the coprocessor, truncated by
        // the software arithmetic.
        ScanCase{"2.2250738585072014E-308", COPROCESSOR, 0x0010000000000000},
        ScanCase{"2.2250738585072014E-308", SOFTWARE, 0x0010000000000000},
        ScanCase{"2.2250738585072012E-308", COPROCESSOR, 0x0010000000000000},
        ScanCase{"2.2250738585072012E-308", SOFTWARE, 0x000FFFFFFFFFFFFF},
        ScanCase{"2.2250738585072011E-308", COPROCESSOR, 0x000FFFFFFFFFFFFF},
        ScanCase{"4.9406564584124654E-324", COPROCESSOR, 0x0000000000000001},
        ScanCase{"4.9406564584124654E-324", SOFTWARE, 0x0000000000000000},
        ScanCase{"2.4703282292062328E-324", COPROCESSOR, 0x0000000000000001},
        ScanCase{"2.4703282292062327E-324", COPROCESSOR, 0x0000000000000000},
        ScanCase{"1E-315", SOFTWARE, 0x000000000C1069CD},
        // -0: a nonzero digit whose magnitude became 0 keeps its sign.
        ScanCase{"-1E-400", COPROCESSOR, 0x8000000000000000},
        ScanCase{"-4E-324", COPROCESSOR, 0x8000000000000001},
        ScanCase{"-4E-324", SOFTWARE, 0x8000000000000000},
        ScanCase{"-1E-310", COPROCESSOR, 0x800012688B70E62B},
        ScanCase{"-1E-310", SOFTWARE, 0x800012688B70E62B}),
    CaseName());

// The parameter is the mode alone, so the TEST_P bodies on this fixture hold their own inputs and
// run once for each mode.
class BothModes : public testing::TestWithParam<ArithmeticMode::Kind> {};

INSTANTIATE_TEST_SUITE_P(Modes, BothModes, testing::Values(COPROCESSOR, SOFTWARE),
                         [](const auto& mode) { return mode.param == COPROCESSOR ? "coprocessor" : "software"; });

// The threshold lies halfway between the largest finite double and the next power of two, at about
// 1.797693134862315808E308. The two texts differ only in their 18th digit, the last one that
// counts, and fall on either side of it.
TEST_P(BothModes, OverflowAtTheThreshold) {
    EXPECT_EQ(scan_outcome("1.79769313486231580E308", GetParam()).error, 0);
    EXPECT_EQ(scan_outcome("1.79769313486231581E308", GetParam()).error, ERROR_OVERFLOW);
}

// 1E300 is a finite double, so the scan has nothing to report; the error must come from
// to_integer16 when the value does not fit 16 bits.
TEST_P(BothModes, LargeValuesScanAndFailOnlyInTheConversion) {
    auto scanned = scan_outcome("1E300", GetParam());
    EXPECT_EQ(scanned.error, 0);
    Double value{from_uint64(scanned.value)};
    auto converted = run_call(GetParam(), [value] { return to_integer16(value); });
    EXPECT_EQ(converted.error, ERROR_OVERFLOW);
}

// Whole numbers read off the scan give what the arithmetic gives them:
// to_integer16(round_down(scan_number(text))), value or error.
TEST_P(BothModes, WholeNumbersAgreeWithTheArithmetic) {
    std::vector<std::string> texts;
    // The conditional supplies the step: 13 strictly between -32780 and 32780, 1 elsewhere. The
    // values run singly from -33000 to -32779, then -32766 and so on up to 32767, then 32780 and
    // singly again to 33000. Zero is not among them and comes from the fixed texts below.
    for (int32_t value = -33000; value <= 33000; value += value > -32780 && value < 32780 ? 13 : 1) {
        std::string digits = std::to_string(value);
        texts.push_back(digits);
        // For a positive value this adds a blank, a leading zero and a spaced type mark. For a
        // negative one it yields a text such as " 0-33000  !", where the number ends before the
        // minus sign and is 0.
        texts.push_back(" 0" + digits + "  !");
    }
    // Radix forms, zeros and marked numbers that the loop does not produce. "&HFFFF&" is 65535, so
    // the overflow path is compared for radix numbers too.
    for (std::string text : {"&H7FFF", "&H8000", "&HFFFF&", "&H-8000", "&O100000", "0000", "-0%", "32767&"})
        texts.push_back(text);
    for (const std::string& text : texts) {
        auto read_off = argument_outcome(text, GetParam());
        StringValue value = string_value(text);
        // All three steps run inside one call, so an error raised by any of them ends up in
        // computed.error.
        auto computed = run_call(GetParam(), [value] { return to_integer16(round_down(scan_number(value))); });
        EXPECT_EQ(read_off.error, computed.error) << text;
        // Compared even when both sides fail, so a failed outcome must carry the same value on
        // both routes.
        EXPECT_EQ(read_off.value, computed.value) << text;
    }
}

// The one difference of the modes that the program shows.
TEST(ArgumentNumber, TinyNegativeSubnormalTruncatesToMinusZeroInSoftware) {
    // -4E-324 is about 0.81 of the smallest subnormal. The coprocessor rounds it to that
    // subnormal, which is below zero and rounds down to -1; the software truncates it to -0, which
    // gives 0. The longer text is a hair smaller in magnitude than the subnormal and splits the
    // same way.
    EXPECT_EQ(argument_outcome("-4E-324", COPROCESSOR).value, -1);
    EXPECT_EQ(argument_outcome("-4E-324", SOFTWARE).value, 0);
    EXPECT_EQ(argument_outcome("-4.9406564584124654E-324", COPROCESSOR).value, -1);
    EXPECT_EQ(argument_outcome("-4.9406564584124654E-324", SOFTWARE).value, 0);
}

struct BitsCase {
    uint64_t argument;
    uint64_t result;
};

TEST_P(BothModes, RoundDownTowardMinusInfinity) {
    // The inputs are given as bits so that the scan has no part in the result. From 2^52 upwards
    // every double is whole and must come back unchanged; just below it doubles are 0.5 apart,
    // which makes -(2^52 - 0.5) the largest magnitude that still has a fraction.
    const BitsCase cases[] = {
        {0x4007333333333333, 0x4000000000000000},  // 2.9 -> 2
        {0xBFE0000000000000, 0xBFF0000000000000},  // -0.5 -> -1
        {0xC000000000000000, 0xC000000000000000},  // -2
        {0x3FD3333333333333, 0x0000000000000000},  // 0.3 -> 0
        {0x8000000000000000, 0x8000000000000000},  // -0
        {0x0000000000000000, 0x0000000000000000},  // 0
        {0x8000000000000001, 0xBFF0000000000000},  // the smallest negative subnormal -> -1
        {0xBFF8000000000000, 0xC000000000000000},  // -1.5 -> -2, a carry into the exponent
        {0xC0E0001000000000, 0xC0E0002000000000},  // -32768.5 -> -32769
        {0x433FFFFFFFFFFFFF, 0x433FFFFFFFFFFFFF},  // 2^53 - 1, whole
        {0x4330000000000001, 0x4330000000000001},  // 2^52 + 1, whole
        {0xC32FFFFFFFFFFFFF, 0xC330000000000000},  // -(2^52 - 0.5) -> -2^52
        {0x7E37E43C8800759C, 0x7E37E43C8800759C},  // 1E300
    };
    for (const auto& [argument, result] : cases) {
        Double value{from_uint64(argument)};
        // The result leaves the call as an integer, so the sign of -0 takes part in the
        // comparison.
        EXPECT_EQ(run_call(GetParam(), [value] { return to_uint64(round_down(value).bits); }).value, result)
            << std::hex << argument;
    }
}

// The inputs are already whole, as they are after round_down. Both ends of the range are included,
// and -0 must convert to plain 0.
TEST_P(BothModes, ToInteger16WholeNumbersInRange) {
    const std::pair<uint64_t, int16_t> cases[] = {
        {0x0000000000000000, 0},     {0x8000000000000000, 0},      {0x3FF0000000000000, 1},
        {0xBFF0000000000000, -1},    {0x40DFFFC000000000, 32767},  {0xC0E0000000000000, -32768},
        {0x4038000000000000, 24},
    };
    for (const auto& [argument, result] : cases) {
        Double value{from_uint64(argument)};
        EXPECT_EQ(run_call(GetParam(), [value] { return to_integer16(value); }).value, result) << std::hex << argument;
    }
}

TEST_P(BothModes, ToInteger16AnyOtherValueIsAnOverflow) {
    // 32768 and -32769 are the nearest whole numbers outside the range on each side. Infinity must
    // give the same error as a large finite value.
    for (uint64_t argument : {0x40E0000000000000ull,    // 32768
                              0xC0E0002000000000ull,    // -32769
                              0x40E3880000000000ull,    // 40000
                              0x7E37E43C8800759Cull,    // 1E300
                              0x7FF0000000000000ull}) { // infinity
        Double value{from_uint64(argument)};
        EXPECT_EQ(run_call(GetParam(), [value] { return to_integer16(value); }).error, ERROR_OVERFLOW)
            << std::hex << argument;
    }
}

}  // namespace
