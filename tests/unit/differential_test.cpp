// Both engines on generated texts: the x87 unit in coprocessor mode and the
// integer engine in software mode agree on every text except those whose
// result lies below 2^-1022, where software truncates what the coprocessor
// rounds. The x87 unit itself, rounding toward zero, tells what the
// truncated result must be.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/numbers/decimal_conversion.h"
#include "runtime/numbers/number_scanner.h"
#include "runtime/numbers/x87_arithmetic.h"
#include "tests/unit/number_test_support.h"

#ifndef DIFFERENTIAL_TEXTS
#define DIFFERENTIAL_TEXTS 1000000
#endif

namespace {

using platform_double::state;

class TextGenerator {
public:
    std::string next() {
        switch (random_(8)) {
        case 0: return typed();
        case 1: return random_decimal();
        case 2:
        case 3: return long_near(boundary_exponent());
        case 4: return halfway();
        case 5: return subnormal();
        case 6: return overflow_boundary();
        default: return long_near(static_cast<int>(random_(660)) - 345);
        }
    }

private:
    uint64_t random_(uint64_t count) { return std::uniform_int_distribution<uint64_t>(0, count - 1)(engine_); }
    char digit() { return static_cast<char>('0' + random_(10)); }
    std::string digits(uint64_t count) {
        std::string text;
        for (uint64_t index = 0; index < count; ++index) text += digit();
        return text;
    }
    std::string sign() { return random_(3) == 0 ? "-" : ""; }
    std::string exponent_marker() { return std::string(1, "EeDd"[random_(4)]); }

    // What users type: a few digits, a point, a sign.
    std::string typed() {
        std::string text = sign() + digits(1 + random_(4));
        if (random_(2) == 0) {
            text += '.';
            text += digits(random_(3));
        }
        return text;
    }

    std::string random_decimal() {
        std::string mantissa = std::string(random_(4), '0') + digits(1 + random_(25));
        if (random_(3) != 0) mantissa.insert(random_(mantissa.size() + 1), 1, '.');
        std::string text = sign() + mantissa;
        if (random_(5) != 0) text += exponent_marker() + sign() + std::to_string(random_(420));
        return text;
    }

    // The regions where the rounding to a double changes character.
    int boundary_exponent() {
        static const int centres[] = {-324, -323, -320, -310, -308, -307, 307, 308};
        return centres[random_(std::size(centres))] + static_cast<int>(random_(3)) - 1;
    }

    // 17 to 25 significant digits, scaled to about 10^exponent.
    std::string long_near(int exponent) {
        uint64_t count = 17 + random_(9);
        std::string text = sign();
        text += static_cast<char>('1' + random_(9));
        text += '.';
        text += digits(count - 1);
        return text + exponent_marker() + std::to_string(exponent);
    }

    // Near the midpoint of two neighbouring doubles, which the 80-bit format
    // holds exactly, written with 17 to 25 digits.
    std::string halfway() {
        uint64_t bits = engine_() & 0x7FEFFFFFFFFFFFFF;
        double low;
        std::memcpy(&low, &bits, sizeof low);
        long double midpoint = (static_cast<long double>(low) + std::nextafter(low, std::numeric_limits<double>::infinity())) / 2;
        char text[64];
        std::snprintf(text, sizeof text, "%.*Le", static_cast<int>(16 + random_(9)), midpoint);
        return sign() + text;
    }

    std::string subnormal() {
        uint64_t bits = engine_() & 0x000FFFFFFFFFFFFF;
        if (random_(2) == 0) bits &= 0xFFFF;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", static_cast<int>(15 + random_(10)), value);
        return sign() + text;
    }

    std::string overflow_boundary() {
        std::string text = sign();
        text += "1.79769313486231";
        text += digits(2 + random_(9));
        return text + "E308";
    }

    std::mt19937_64 engine_{20240601};
};

constexpr uint64_t SIGN_BIT = 0x8000000000000000;
constexpr uint16_t BELOW_NORMAL = EXTENDED_BIAS - 1022;  // sign_exponent of 2^-1022

struct Scanned {
    bool ended;
    uint64_t bits;
};

// scan_number as the program calls it, after the set-up of the mode.
Scanned scan_in(ArithmeticMode::Kind mode, StringValue text) {
    state.equipment_word = mode == ArithmeticMode::coprocessor ? platform::EQUIPMENT_COPROCESSOR : 0;
    setup_floating_point(platform::environment_block());
    uint64_t bits = 0;
    if (platform_double::run_step([&] { bits = to_uint64(scan_number(text).bits); })) {
        state.output.clear();
        return {true, 0};
    }
    shutdown_floating_point();
    return {false, bits};
}

TEST(Differential, CoprocessorAndSoftwareAgreeButBelowTheNormalRange) {
    if (!x87::BUILT) GTEST_SKIP() << "no x87 unit";
    platform_double::reset();
    // Each text runs the set-up twice; a million of them need no log of it.
    state.vectors_logged = false;
    console_start();
    TextGenerator generator;
    long differing = 0;
    long overflowing = 0;
    long failures = 0;
    for (long count = 0; count < DIFFERENTIAL_TEXTS && failures < 10; ++count) {
        std::string written = generator.next();
        StringValue text = string_value(written);
        Scanned coprocessor = scan_in(ArithmeticMode::coprocessor, text);
        Scanned software = scan_in(ArithmeticMode::software, text);
        ScannedNumber number;
        scan_text(text, number);
        if (coprocessor.ended || software.ended) {
            Extended scaled;
            if (number.taken != 0) {
                Unsigned64 digits;
                padded_digits(number, digits);
                scale_decimal(digits, number.exponent, scaled);
            }
            bool expected = number.taken != 0 && reaches_overflow_threshold(scaled);
            failures += coprocessor.ended != software.ended || !expected;
            EXPECT_EQ(coprocessor.ended, software.ended) << written;
            EXPECT_TRUE(expected) << written;
            ++overflowing;
            continue;
        }
        uint64_t expected = coprocessor.bits;
        if (number.taken != 0) {
            Unsigned64 digits;
            padded_digits(number, digits);
            // The products agree bit for bit, not only the double.
            state.equipment_word = platform::EQUIPMENT_COPROCESSOR;
            setup_floating_point(platform::environment_block());
            Extended on_x87;
            x87::scale_decimal(digits, number.exponent, on_x87);
            Extended on_integers;
            scale_decimal(digits, number.exponent, on_integers);
            bool same = on_x87.significand == on_integers.significand &&
                        on_x87.sign_exponent == on_integers.sign_exponent;
            failures += !same;
            EXPECT_TRUE(same) << written;
            if (on_x87.sign_exponent < BELOW_NORMAL) {
                Unsigned64 truncated;
                x87::extended_to_double(on_x87, x87::ROUND_TOWARD_ZERO, truncated);
                expected = to_uint64(truncated) | (coprocessor.bits & SIGN_BIT);
                differing += expected != coprocessor.bits;
            }
            shutdown_floating_point();
        }
        failures += software.bits != expected;
        EXPECT_EQ(software.bits, expected) << written << std::hex << " coprocessor " << coprocessor.bits;
    }
    // The texts reach both exceptions to plain agreement.
    EXPECT_GT(differing, DIFFERENTIAL_TEXTS / 1000);
    EXPECT_GT(overflowing, DIFFERENTIAL_TEXTS / 1000);
    RecordProperty("differing", static_cast<int>(differing));
    RecordProperty("overflowing", static_cast<int>(overflowing));
}

}  // namespace
