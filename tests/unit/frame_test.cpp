#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/console/console.h"
#include "runtime/frame/error_location.h"
#include "runtime/frame/program_entries.h"
#include "runtime/numbers/x87_arithmetic.h"
#include "tests/unit/message_cases.h"
#include "tests/unit/run_double.h"

namespace {

using platform_double::state;

// The double's handler entries, as installed.
const std::string DIVIDE = "C0DE:0100";
const std::string OVERFLOW_TRAP = "C0DE:0101";
const std::string CRITICAL = "C0DE:0102";
const std::string COPROCESSOR_FAULT = "C0DE:0104";

// Vectors 34h to 3Eh as found: 0600:0034 to 0600:003E.
constexpr platform::InterruptVector arithmetic_vector_found(uint8_t number) { return {number, 0x0600}; }

// Resets the double and gives it a known machine before a run. The vectors differ from one
// another, so a value saved from one and put back into another shows up in the log or in the final
// state. The command tail gets the carriage return that ends it.
void prepare(const std::string& tail) {
    platform_double::reset();
    state.command_tail = tail + "\r";
    // A vector is written offset first, then segment: this one appears in the log as 0070:1111.
    state.vectors[0x00] = {0x1111, 0x0070};
    state.vectors[0x02] = {0x0202, 0xF000};
    state.vectors[0x04] = {0x4444, 0x0070};
    state.vectors[0x23] = {0x2323, 0x0123};
    state.vectors[0x24] = {0x2424, 0x0123};
    state.vectors[0x08] = {0x0808, 0xF000};
    state.vectors[0x09] = {0x0909, 0xF000};
    state.vectors[0x1C] = {0x1C1C, 0xF000};
    state.vectors[0xEF] = {0xEFEF, 0x0000};
    state.vectors[0xF0] = {0xF0F0, 0x0000};
    // The number serves as the offset, so vector 35h holds 0600:0035, the text that
    // floating_point_end builds for it.
    for (uint8_t number = 0x34; number <= 0x3E; ++number) state.vectors[number] = arithmetic_vector_found(number);
    // The address that the reports print as 0BAD:00A5; tests that need another one replace or
    // clear it after prepare.
    state.location = platform::CodeAddress{0x0BAD, 0x00A5};
}

uint16_t x87_control_word() { return x87::BUILT ? x87::control_word() : 0; }

// Runs the program and checks its outcome beside the order of its steps:
// after the end every vector and every setting it took over is as it found
// them; each vector was asked for once at most.
void run_and_expect_as_found(const std::string& name) {
    platform_double::State found = state;
    uint16_t control_word = x87_control_word();
    platform_double::run_program();
    for (unsigned number = 0; number < 256; ++number)
        EXPECT_EQ(state.vectors[number], found.vectors[number]) << name << ": vector " << platform_double::hex(number, 2);
    std::vector<std::string> gets;
    for (const std::string& line : state.log)
        if (line.rfind("get ", 0) == 0 && line != "get break") gets.push_back(line);
    std::sort(gets.begin(), gets.end());
    EXPECT_EQ(std::adjacent_find(gets.begin(), gets.end()), gets.end()) << name << ": a vector asked for twice";
    EXPECT_EQ(state.break_checking, found.break_checking) << name;
    EXPECT_EQ(state.mask_register, found.mask_register) << name;
    EXPECT_EQ(state.interrupts_enabled, found.interrupts_enabled) << name;
    EXPECT_EQ(x87_control_word(), control_word) << name;
}

// Checks that the steps stand in the log in this order, each after the one
// before; other entries may come between them.
void expect_in_order(const std::vector<std::string>& log, const std::vector<std::string>& steps,
                     const std::string& name) {
    auto at = log.begin();
    for (const std::string& step : steps) {
        at = std::find(at, log.end(), step);
        if (at == log.end()) {
            ADD_FAILURE() << name << ": no \"" << step << "\" where it must follow the steps before it";
            return;
        }
        ++at;
    }
}

// The order that start-up must keep: the version first, the memory block,
// the coprocessor's fault vector with the floating-point set-up, the three
// handlers installed with interrupts disabled, the copies of the keyboard
// and timer vectors and the tick vector with the console, then the break
// setting.
std::vector<std::string> start_order(bool coprocessor) {
    std::vector<std::string> steps = {"version", "shrink memory"};
    if (coprocessor) steps.push_back("set 02 " + COPROCESSOR_FAULT);
    steps.insert(steps.end(), {"cli", "set 00 " + DIVIDE, "set 04 " + OVERFLOW_TRAP, "set 24 " + CRITICAL,
                               "restore sti", "set EF F000:0909", "set F0 F000:0808", "low 0512 1C", "low 0515 F0",
                               "get break", "set break 0"});
    return steps;
}

// And the end: the timer masked at the interrupt controller while the
// copies of the keyboard and timer vectors go back (the tick and keyboard
// vectors hold the values that they get back: no call), the break setting,
// the three handlers' vectors with interrupts disabled, before the program
// ends.
std::vector<std::string> end_order() {
    return {"port 21 B9",       "cli",         "set EF 0000:EFEF", "set F0 0000:F0F0", "port 21 B8",
            "sti",              "set break 1", "cli",              "set 00 0070:1111", "set 04 0070:4444",
            "set 24 0123:2424", "restore sti", "terminate"};
}

// Takes the first list by value, so appending to it leaves START_STEPS and other shared lists
// unchanged.
std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A whole run in order; the run ends with the end.
void expect_run_in_order(bool coprocessor, const std::string& name) {
    std::vector<std::string> log = platform_double::machine_log();
    expect_in_order(log, joined(start_order(coprocessor), end_order()), name);
    ASSERT_FALSE(log.empty()) << name;
    EXPECT_EQ(log.back(), "terminate") << name;
}

TEST(Frame, NormalEndPutsBackWhatStartUpTookOver) {
    prepare("");
    run_and_expect_as_found("normal end");
    expect_run_in_order(true, "normal end");
    std::vector<std::string> log = platform_double::machine_log();
    for (const char* unchanged : {"set 1C", "set 09"})
        EXPECT_EQ(std::find_if(log.begin(), log.end(), [unchanged](const std::string& line) { return line.rfind(unchanged, 0) == 0; }),
                  log.end()) << unchanged << ": a set to the value that the vector holds";
    EXPECT_EQ(state.output, "Delay time until standby, set at 0 hour(s), 0 minute(s).\r\n");
    EXPECT_EQ(state.return_code, 0);
    EXPECT_EQ(state.break_checking, 1);
    EXPECT_EQ(state.mask_register, 0xB8);
}

// The coprocessor field is the outcome expected, not the hardware present: the equipment word and
// the environment decide it together.
struct ArithmeticCase {
    const char* name;
    uint16_t equipment;
    std::string environment;  // entries, each ended by NUL
    bool coprocessor;
};

TEST(Frame, FloatingPointVectorsByArithmetic) {
    const ArithmeticCase cases[] = {
        {"coprocessor", platform::EQUIPMENT_COPROCESSOR, "", true},
        {"no coprocessor", 0, "", false},
        {"NO87 with a coprocessor", platform::EQUIPMENT_COPROCESSOR, std::string("NO87=\0", 6), false},
        {"lower-case no87", platform::EQUIPMENT_COPROCESSOR, std::string("no87=\0", 6), true},
    };
    for (const ArithmeticCase& entry : cases) {
        prepare("");
        state.equipment_word = entry.equipment;
        state.environment.assign(entry.environment.begin(), entry.environment.end());
        state.environment.push_back(0);
        run_and_expect_as_found(entry.name);
        expect_run_in_order(entry.coprocessor, entry.name);
        std::vector<std::string> log = platform_double::machine_log();
        bool fault_vector_taken = std::find(log.begin(), log.end(), "set 02 " + COPROCESSOR_FAULT) != log.end();
        EXPECT_EQ(fault_vector_taken, entry.coprocessor) << entry.name;
        EXPECT_EQ(state.vectors[0x02], (platform::InterruptVector{0x0202, 0xF000})) << entry.name;
        for (uint8_t number = 0x34; number <= 0x3E; ++number)
            EXPECT_EQ(state.vectors[number], arithmetic_vector_found(number)) << entry.name << " " << int(number);
        EXPECT_EQ(state.vectors[0x23], (platform::InterruptVector{0x2323, 0x0123})) << entry.name;
    }
}

// Overflow is reached with the tail 40000, which is more than 32767, the largest signed 16-bit
// number.
const char OVERFLOW_REPORT[] = "\r\nOverflow in module LAPDOZER at address 0BAD:00A5\r\n";

struct EndPath {
    const char* name;
    uint16_t output;
    uint16_t input;
    std::string output_bytes;
    bool key_read;
};

TEST(Frame, ErrorEndPaths) {
    const EndPath paths[] = {
        {"both redirected", 0, 0, OVERFLOW_REPORT, false},
        {"at the console", platform_double::CONSOLE, platform_double::CONSOLE,
         std::string(OVERFLOW_REPORT) + "\r\nHit any key to return to system\r\n", true},
        {"output redirected", 0, platform_double::CONSOLE, OVERFLOW_REPORT, false},
        {"input redirected", platform_double::CONSOLE, 0, OVERFLOW_REPORT, false},
    };
    for (const EndPath& path : paths) {
        prepare("40000");
        state.output_information = path.output;
        state.input_information = path.input;
        state.keys.assign(1, 'x');
        run_and_expect_as_found(path.name);
        EXPECT_EQ(state.output, path.output_bytes) << path.name;
        expect_run_in_order(true, path.name);
        // The key is read after the report, before the end steps.
        std::vector<std::string> log = platform_double::machine_log();
        bool key_read = std::find(log.begin(), log.end(), "key") != log.end();
        EXPECT_EQ(key_read, path.key_read) << path.name;
        if (path.key_read) expect_in_order(log, {"set break 0", "key", "port 21 B9"}, path.name);
        EXPECT_EQ(state.return_code, 0) << path.name;
    }
}

TEST(Frame, StartUpFailureBelowVersion210) {
    for (uint8_t minor : {uint8_t{0}, uint8_t{9}}) {
        prepare("1,30");
        state.version = {2, minor};
        run_and_expect_as_found("version 2." + std::to_string(minor));
        EXPECT_EQ(state.output, "\r\nRequires DOS 2.10 or later\r\n");
        // Nothing of the run-time set-up, and of the end steps only the
        // floating-point shut-down and what the ledger still holds.
        std::vector<std::string> log = platform_double::machine_log();
        expect_in_order(log, {"version", "shrink memory", "set 02 " + COPROCESSOR_FAULT, "set 02 F000:0202", "terminate"},
                        "version 2." + std::to_string(minor));
        for (const char* step : {"cli", "get break", "port 21 B9"})
            EXPECT_EQ(std::find(log.begin(), log.end(), step), log.end()) << step;
        EXPECT_EQ(state.bios_data[0xC9], 0);
    }
}

TEST(Frame, VersionOneEndsAtOnce) {
    prepare("1,30");
    state.version = {1, 25};
    run_and_expect_as_found("version 1.25");
    EXPECT_EQ(state.output, "");
    EXPECT_EQ(platform_double::machine_log(), (std::vector<std::string>{"version", "terminate old"}));
}

TEST(Frame, VersionTwoTenRuns) {
    prepare("1,30");
    state.version = {2, 10};
    platform_double::run_program();
    EXPECT_EQ(state.output, "Delay time until standby, reset to 1 hour(s), 30 minute(s).\r\n");
}

TEST(Frame, AddressDigits) {
    const std::pair<platform::CodeAddress, const char*> cases[] = {
        {{0x0000, 0x00A5}, "0000:00A5"}, {{0xBEEF, 0xF00D}, "BEEF:F00D"}, {{0x1234, 0x0009}, "1234:0009"}};
    for (auto [address, digits] : cases) {
        prepare("40000");
        state.location = address;
        platform_double::run_program();
        EXPECT_EQ(state.output, std::string("\r\nOverflow in module LAPDOZER at address ") + digits + "\r\n");
    }
}

// Raises each error as a single step, without the program's start-up, so the test marks the output
// as redirected itself.
TEST(Frame, ReportOfEveryMessage) {
    for (auto [code, text] : MESSAGE_CASES) {
        prepare("");
        console.output_redirected = true;
        // The capture names its own copy because a structured binding could not be captured
        // directly before C++20.
        platform_double::run_step([code = code] { raise_error(code); });
        EXPECT_EQ(state.output, std::string("\r\n") + text + " in module LAPDOZER at address 0BAD:00A5\r\n") << code;
        EXPECT_EQ(state.return_code, 0);
    }
}

// Returns the last 11 characters of the output: nine of the address, such as 0BAD:00A5, and the
// line end. Clearing the fixed location makes the report depend on where the error was raised. The
// tail must lead to a report, since shorter output would put the start of the substring out of
// range.
std::string location_of(const std::string& tail) {
    prepare(tail);
    state.location.reset();
    platform_double::run_program();
    return state.output.substr(state.output.size() - 11);
}

TEST(Frame, LocationTellsCallSitesApart) {
    std::string hours = location_of("40000,0");
    std::string minutes = location_of("0,40000");
    EXPECT_NE(hours, minutes);
    EXPECT_EQ(location_of("40000,0"), hours);
    // 1E400 is beyond the range of a double, whereas 40000 is only too large for 16 bits. Both
    // must be reported at the same call site, however deep in the number services the error
    // arises.
    EXPECT_EQ(location_of("1E400,0"), hours);
    EXPECT_EQ(location_of("0,1E400"), minutes);
}

// What the user sees when a device fails during the run: the system's code,
// whether it tells of a disk, the attribute word of the device's header
// (bit 7 marks a block device), the system's version and extended error.
struct CriticalCase {
    uint8_t code;
    bool disk;
    uint16_t attribute;
    uint8_t major;
    uint16_t extended;
    const char* text;
};

TEST(Frame, CriticalErrorsReachTheReport) {
    const CriticalCase cases[] = {
        {0x00, true, 0, 5, 0, "Permission denied"},     {0x00, false, 0, 5, 0, "Permission denied"},
        {0x01, true, 0, 5, 0, "Device unavailable"},    {0x01, false, 0, 5, 0, "Device unavailable"},
        {0x02, true, 0, 5, 0, "Disk not ready"},        {0x02, false, 0, 5, 0, "Device timeout"},
        {0x02, false, 0x80, 5, 0, "Disk not ready"},    {0x07, true, 0, 5, 0, "Disk-media error"},
        {0x07, false, 0, 5, 0, "Device I/O error"},     {0x09, false, 0, 5, 0, "Out of paper"},
        {0x0A, true, 0, 5, 0, "Device fault"},          {0x0C, true, 0, 5, 0, "Device I/O error"},
        {0x03, false, 0, 5, 0, "Device I/O error"},     {0x0C, true, 0, 5, 0x20, "Permission denied"},
        {0x0C, true, 0, 5, 0x21, "Permission denied"},  {0x0C, true, 0, 2, 0x20, "Device I/O error"},
    };
    for (const CriticalCase& entry : cases) {
        prepare("1,30");
        state.version = {entry.major, 10};
        state.bios_data_fails = true;
        state.bios_data_failure = {entry.code, entry.disk, entry.attribute};
        state.extended_error = entry.extended;
        run_and_expect_as_found(entry.text);
        EXPECT_EQ(state.output, std::string("\r\n") + entry.text + " in module LAPDOZER at address 0BAD:00A5\r\n")
            << int(entry.code);
        std::vector<std::string> log = platform_double::machine_log();
        bool reset = std::find(log.begin(), log.end(), "disk reset") != log.end();
        EXPECT_EQ(reset, entry.code == 0x00) << int(entry.code);
    }
}

// Raises the fault in the same frame that enter_procedure was given, so the report names the fault
// itself.
void fault_in_command(platform::RunTimeHandler::Kind handler) {
    void* caller = enter_procedure(__builtin_frame_address(0));
    platform_double::enter_handler(handler);
    leave_procedure(caller);
}

// Must keep a frame of its own below trap_in_service. Inlining would merge the two, and the empty
// asm after the call keeps it from becoming a tail call that gives the frame up.
[[gnu::noinline]] void service_that_traps() {
    platform_double::enter_handler(platform::RunTimeHandler::overflow_trap);
    asm volatile("");
}

// The overflow trap strikes one call deeper than the frame entered, and so is reported as an
// illegal function call instead of an overflow.
void trap_in_service() {
    void* caller = enter_procedure(__builtin_frame_address(0));
    service_that_traps();
    leave_procedure(caller);
}

TEST(Frame, ProcessorFaults) {
    const std::pair<void (*)(), const char*> cases[] = {
        {[] { fault_in_command(platform::RunTimeHandler::divide_fault); }, "Division by zero"},
        {[] { fault_in_command(platform::RunTimeHandler::overflow_trap); }, "Overflow"},
        {trap_in_service, "Illegal function call"},
    };
    for (auto [body, text] : cases) {
        prepare("");
        // A single step skips start-up, so the handlers are installed here by hand.
        state.vectors[0x00] = platform::handler_vector(platform::RunTimeHandler::divide_fault);
        state.vectors[0x04] = platform::handler_vector(platform::RunTimeHandler::overflow_trap);
        console.output_redirected = true;
        platform_double::run_step(body);
        EXPECT_EQ(state.output, std::string("\r\n") + text + " in module LAPDOZER at address 0BAD:00A5\r\n");
    }
}

}  // namespace
