// argument_number against glibc strtod and fast_float on one fixed set of
// argument texts: what users type, and a few long ones.
//
//   cmake -S . -B build-bench -DLAPDOZER_BENCHMARKS=ON && cmake --build build-bench -j8
//   build-bench/bench/argument_number_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fast_float/fast_float.h>
#include <string>
#include <vector>

#include "platform/double/platform_double.h"
#include "platform/equipment.h"
#include "runtime/numbers/argument_number.h"
#include "runtime/numbers/arithmetic_mode.h"
#include "runtime/numbers/floating_point.h"

namespace {

// Every one gives an integer, so that argument_number never ends the run.
const char* const TEXTS[] = {
    "1",    "30",   "0",     "24",    "59",     "2",      "45",      "12",
    "1.5",  "23.9", "1E1",   "-1",    "0.5E2",  "7",      "15",      "9.75",
    "3",    "1e-2", "10",    "100",   "5.",     "1.25E1", "18",      "8",
    "20",   "&H18", " 1 2",  "-0.5",  "0.000001E6",       "24.9999999999999999",
    "1234567890123456789E-15",        "3.14159265358979323846",
};

std::vector<std::string> texts() { return {std::begin(TEXTS), std::end(TEXTS)}; }

// Each StringValue borrows the bytes of its string, so the vector passed in must outlive the
// result and stay unchanged. The 16-bit length is enough for the short fixed texts.
std::vector<StringValue> values(const std::vector<std::string>& strings) {
    std::vector<StringValue> result;
    for (const std::string& text : strings)
        result.push_back({reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size())});
    return result;
}

// One iteration goes through all 32 texts, so 1000 iterations count as 32000 items and the
// reported rate is texts per second, not passes per second.
void set_counters(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(std::size(TEXTS)));
}

// The mode as the set-up chooses it at start-up, with its control word.
void set_up(ArithmeticMode::Kind mode) {
    platform_double::reset();
    // Set after the reset and before setup_floating_point, which picks the mode from it: the
    // coprocessor bit gives coprocessor mode, 0 gives software.
    platform_double::state.equipment_word = mode == ArithmeticMode::coprocessor ? platform::EQUIPMENT_COPROCESSOR : 0;
    setup_floating_point(platform::environment_block());
}

void argument_number_in(benchmark::State& state, ArithmeticMode::Kind mode) {
    // Kept in a named local because the arguments below point into these strings throughout the
    // loop.
    std::vector<std::string> strings = texts();
    std::vector<StringValue> arguments = values(strings);
    // The library times only the loop over state, so neither this set-up nor the shutdown after it
    // counts.
    set_up(mode);
    for (auto _ : state)
        for (StringValue text : arguments) benchmark::DoNotOptimize(argument_number(text));
    shutdown_floating_point();
    set_counters(state);
}

// Stops at the bits of the double, without the step to an integer, which makes it the closer match
// for strtod and fast_float.
void scan_number_in(benchmark::State& state, ArithmeticMode::Kind mode) {
    std::vector<std::string> strings = texts();
    std::vector<StringValue> arguments = values(strings);
    set_up(mode);
    for (auto _ : state)
        for (StringValue text : arguments) benchmark::DoNotOptimize(scan_number(text).bits);
    shutdown_floating_point();
    set_counters(state);
}

// BENCHMARK registers a function that takes only the state, so each of these four binds one mode.
void BM_argument_number_coprocessor(benchmark::State& state) { argument_number_in(state, ArithmeticMode::coprocessor); }
void BM_argument_number_software(benchmark::State& state) { argument_number_in(state, ArithmeticMode::software); }
void BM_scan_number_coprocessor(benchmark::State& state) { scan_number_in(state, ArithmeticMode::coprocessor); }
void BM_scan_number_software(benchmark::State& state) { scan_number_in(state, ArithmeticMode::software); }

void BM_strtod(benchmark::State& state) {
    std::vector<std::string> strings = texts();
    // strtod needs the closing NUL that c_str gives. It reads " 1 2" as 1 and finds no number in
    // "&H18", so such texts cost it less work.
    for (auto _ : state)
        for (const std::string& text : strings) benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
    set_counters(state);
}

void BM_fast_float(benchmark::State& state) {
    std::vector<std::string> strings = texts();
    for (auto _ : state) {
        for (const std::string& text : strings) {
            double value;
            // Takes a range instead of a NUL and skips no leading blank, so it turns down " 1 2"
            // and "&H18" at their first character. The error result is dropped, and both still
            // count as items.
            fast_float::from_chars(text.data(), text.data() + text.size(), value);
            benchmark::DoNotOptimize(value);
        }
    }
    set_counters(state);
}

BENCHMARK(BM_argument_number_coprocessor);
BENCHMARK(BM_argument_number_software);
BENCHMARK(BM_scan_number_coprocessor);
BENCHMARK(BM_scan_number_software);
BENCHMARK(BM_strtod);
BENCHMARK(BM_fast_float);

}  // namespace

BENCHMARK_MAIN();
