// Fuzzes the argument numbers, one call at a time in both arithmetic modes,
// and the whole program on the platform double with the input as its
// command tail. The first byte of an input chooses for the whole run: bit 0
// an environment with NO87, bit 1 the console as standard output, bit 2 an
// equipment word without a coprocessor.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DLAPDOZER_FUZZ=ON
//   cmake --build build-fuzz -j8
//   (cd build-fuzz && ctest -R fuzz)          # the short run, 5 seconds
//   build-fuzz/fuzz/argument_number_fuzz -max_len=300 corpus-folder fuzz/corpus/argument_number
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/double/platform_double.h"
#include "platform/equipment.h"
#include "runtime/console/console.h"
#include "runtime/numbers/argument_number.h"
#include "runtime/numbers/arithmetic_mode.h"
#include "runtime/numbers/floating_point.h"

namespace {

using platform_double::state;

constexpr uint64_t SIGN_BIT = 0x8000000000000000;
constexpr uint64_t SMALLEST_NORMAL = 0x0010000000000000;

struct Scan {
    bool ended;
    std::string output;
    uint64_t bits;
};

// A run on the double that has set up the mode as a program does.
void start_in(ArithmeticMode::Kind mode) {
    platform_double::reset();
    state.equipment_word = mode == ArithmeticMode::coprocessor ? platform::EQUIPMENT_COPROCESSOR : 0;
    setup_floating_point(platform::environment_block());
    console_start();
}

Scan scan_in(ArithmeticMode::Kind mode, StringValue text) {
    start_in(mode);
    uint64_t bits = 0;
    bool ended = platform_double::run_step([&] { bits = to_uint64(scan_number(text).bits); });
    if (!ended) shutdown_floating_point();
    return {ended, state.output, bits};
}

std::string error_text(const std::string& report) { return report.substr(0, report.find(" in module ")); }

void check(bool condition) {
    if (!condition) abort();
}

// The two modes raise the same errors and yield the same double, except
// that software truncates what the coprocessor rounds below 2^-1022: there
// its magnitude is the same or one unit of 2^-1074 less.
void compare_modes(StringValue text) {
    Scan coprocessor = scan_in(ArithmeticMode::coprocessor, text);
    Scan software = scan_in(ArithmeticMode::software, text);
    check(coprocessor.ended == software.ended);
    if (coprocessor.ended) {
        // The same error; where it was raised may differ between the modes.
        check(error_text(coprocessor.output) == error_text(software.output));
        return;
    }
    check(coprocessor.bits >> 52 != 0x7FF && coprocessor.bits >> 52 != 0xFFF);  // never inf or NaN
    if (coprocessor.bits == software.bits) return;
    uint64_t rounded = coprocessor.bits & ~SIGN_BIT;
    uint64_t truncated = software.bits & ~SIGN_BIT;
    check((coprocessor.bits & SIGN_BIT) == (software.bits & SIGN_BIT));
    check(rounded <= SMALLEST_NORMAL && truncated + 1 == rounded);
}

void check_argument_number(StringValue text) {
    for (ArithmeticMode::Kind mode : {ArithmeticMode::coprocessor, ArithmeticMode::software}) {
        start_in(mode);
        int16_t value = 0;
        bool ended = platform_double::run_step([&] { value = argument_number(text); });
        if (!ended) shutdown_floating_point();
        check(!ended || state.return_code == 0);
        (void)value;
    }
}

void run_whole_program(const uint8_t* data, size_t size, uint8_t flags) {
    platform_double::reset();
    if ((flags & 1) != 0) {
        static const char no87[] = "NO87= x\0";
        state.environment.assign(no87, no87 + sizeof no87);
    }
    bool at_console = (flags & 2) != 0;
    if ((flags & 4) != 0) state.equipment_word = 0;
    state.command_tail.assign(reinterpret_cast<const char*>(data), size);
    state.command_tail += '\r';
    if (at_console) state.output_information = state.input_information = platform_double::CONSOLE;
    state.bios_data[0xC9] = 3;
    state.bios_data[0xC8] = 45;
    platform_double::run_program();
    // Every path ends with status 0, one redirected prints something, and
    // the NO87 value comes first.
    check(state.ended && state.return_code == 0 && (at_console || !state.output.empty()));
    check((flags & 1) == 0 || state.output.compare(0, 3, "x\r\n") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1024) return -1;
    uint8_t flags = data[0];
    StringValue text{data + 1, static_cast<uint16_t>(size - 1)};
    compare_modes(text);
    check_argument_number(text);
    run_whole_program(data + 1, size - 1, flags);
    return 0;
}
