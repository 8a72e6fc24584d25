#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/console/console.h"
#include "runtime/frame/error_location.h"
#include "runtime/frame/handlers.h"
#include "runtime/numbers/x87_arithmetic.h"
#include "tests/unit/message_cases.h"
#include "tests/unit/run_double.h"

namespace {

using platform_double::state;

// The double's handler entries, as installed.
const std::string DIVIDE = "C0DE:0100";
const std::string OVERFLOW_TRAP = "C0DE:0101";
const std::string CRITICAL = "C0DE:0102";
const std::string ARITHMETIC = "C0DE:0103";
const std::string COPROCESSOR_FAULT = "C0DE:0104";
const std::string COPROCESSOR_BREAK = "C0DE:0105";

// Vectors 34h to 3Eh as found: 0600:0034 to 0600:003E.
constexpr platform::InterruptVector arithmetic_vector_found(uint8_t number) { return {number, 0x0600}; }

void prepare(const std::string& tail) {
    platform_double::reset();
    state.command_tail = tail + "\r";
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
    for (uint8_t number = 0x34; number <= 0x3E; ++number) state.vectors[number] = arithmetic_vector_found(number);
    state.location = platform::CodeAddress{0x0BAD, 0x00A5};
}

uint16_t x87_control_word() { return x87::BUILT ? x87::control_word() : 0; }

// Runs the program and checks its outcome beside the order of its steps:
// after the end every vector and every setting it took over is as it found
// them.
void run_and_expect_as_found(const std::string& name) {
    platform_double::State found = state;
    uint16_t control_word = x87_control_word();
    platform_double::run_program();
    for (unsigned number = 0; number < 256; ++number)
        EXPECT_EQ(state.vectors[number], found.vectors[number]) << name << ": vector " << platform_double::hex(number, 2);
    EXPECT_EQ(state.break_checking, found.break_checking) << name;
    EXPECT_EQ(state.mask_register, found.mask_register) << name;
    EXPECT_EQ(state.interrupts_enabled, found.interrupts_enabled) << name;
    EXPECT_EQ(x87_control_word(), control_word) << name;
}

// The floating-point set-up's vectors: 02h and 23h with a coprocessor, then
// 34h to 3Dh, each read once, just before its first change.
std::vector<std::string> floating_point_start(bool coprocessor) {
    std::vector<std::string> steps;
    if (coprocessor) steps = {"get 02", "set 02 " + COPROCESSOR_FAULT, "get 23", "set 23 " + COPROCESSOR_BREAK};
    for (unsigned number = 0x34; number <= 0x3D; ++number) {
        steps.push_back("get " + platform_double::hex(number, 2));
        steps.push_back("set " + platform_double::hex(number, 2) + " " + ARITHMETIC);
    }
    return steps;
}

// Its shut-down: 34h to 3Dh back, then 02h with a coprocessor.
std::vector<std::string> floating_point_end(bool coprocessor) {
    std::vector<std::string> steps;
    for (unsigned number = 0x34; number <= 0x3D; ++number)
        steps.push_back("set " + platform_double::hex(number, 2) + " 0600:00" + platform_double::hex(number, 2));
    if (coprocessor) steps.emplace_back("set 02 F000:0202");
    return steps;
}

// The last of the end steps: what the ledger still holds, Ctrl-C's vector
// with a coprocessor.
std::vector<std::string> last_steps(bool coprocessor) {
    std::vector<std::string> steps;
    if (coprocessor) steps.emplace_back("set 23 0123:2323");
    steps.emplace_back("terminate");
    return steps;
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<std::string> start_steps(bool coprocessor) {
    return joined(joined({"version", "shrink memory"}, floating_point_start(coprocessor)),
                  {
                      "cli", "get 00", "set 00 " + DIVIDE, "get 04", "set 04 " + OVERFLOW_TRAP,
                      "get 24", "set 24 " + CRITICAL, "restore sti",
                      "get 09", "get EF", "set EF F000:0909", "get 08", "get F0", "set F0 F000:0808", "get 1C",
                      "low 0512 1C", "low 0513 1C", "low 0514 00", "low 0515 F0",
                      "get break", "set break 0",
                  });
}

std::vector<std::string> end_steps(bool coprocessor) {
    // Vectors 1Ch and 09h get back the values that they hold: no call.
    return joined(joined({"port 21 B9", "cli", "set EF 0000:EFEF", "set F0 0000:F0F0", "port 21 B8", "sti",
                          "set break 1",
                          "cli", "set 00 0070:1111", "set 04 0070:4444", "set 24 0123:2424", "restore sti"},
                         floating_point_end(coprocessor)),
                  last_steps(coprocessor));
}

// The double's equipment word reports a coprocessor.
const std::vector<std::string> START_STEPS = start_steps(true);
const std::vector<std::string> END_STEPS = end_steps(true);

TEST(Frame, NormalEndPutsBackWhatStartUpTookOver) {
    prepare("");
    run_and_expect_as_found("normal end");
    EXPECT_EQ(platform_double::machine_log(), joined(START_STEPS, END_STEPS));
    EXPECT_EQ(state.output, "Delay time until standby, set at 0 hour(s), 0 minute(s).\r\n");
    EXPECT_EQ(state.return_code, 0);
    EXPECT_EQ(state.break_checking, 1);
    EXPECT_EQ(state.mask_register, 0xB8);
}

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
        EXPECT_EQ(platform_double::machine_log(), joined(start_steps(entry.coprocessor), end_steps(entry.coprocessor)))
            << entry.name;
        EXPECT_EQ(state.vectors[0x02], (platform::InterruptVector{0x0202, 0xF000})) << entry.name;
        for (uint8_t number = 0x34; number <= 0x3E; ++number)
            EXPECT_EQ(state.vectors[number], arithmetic_vector_found(number)) << entry.name << " " << int(number);
        EXPECT_EQ(state.vectors[0x23], (platform::InterruptVector{0x2323, 0x0123})) << entry.name;
    }
}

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
        std::vector<std::string> log = platform_double::machine_log();
        std::vector<std::string> expected = START_STEPS;
        if (path.key_read) expected.push_back("key");
        EXPECT_EQ(log, joined(expected, END_STEPS)) << path.name;
        EXPECT_EQ(state.return_code, 0) << path.name;
    }
}

TEST(Frame, StartUpFailureBelowVersion210) {
    for (uint8_t minor : {uint8_t{0}, uint8_t{9}}) {
        prepare("1,30");
        state.version = {2, minor};
        run_and_expect_as_found("version 2." + std::to_string(minor));
        EXPECT_EQ(state.output, "\r\nRequires DOS 2.10 or later\r\n");
        EXPECT_EQ(platform_double::machine_log(),
                  joined(joined(joined({"version", "shrink memory"}, floating_point_start(true)),
                                floating_point_end(true)),
                         last_steps(true)));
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

TEST(Frame, ReportOfEveryMessage) {
    for (auto [code, text] : MESSAGE_CASES) {
        prepare("");
        console.output_redirected = true;
        platform_double::run_step([code = code] { raise_error(code); });
        EXPECT_EQ(state.output, std::string("\r\n") + text + " in module LAPDOZER at address 0BAD:00A5\r\n") << code;
        EXPECT_EQ(state.return_code, 0);
    }
}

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
    EXPECT_EQ(location_of("1E400,0"), hours);
    EXPECT_EQ(location_of("0,1E400"), minutes);
}

struct CriticalCase {
    uint8_t code;
    bool disk;
    uint8_t major;
    uint16_t extended;
    const char* text;
};

TEST(Frame, CriticalErrorsReachTheReport) {
    const CriticalCase cases[] = {
        {0x00, true, 5, 0, "Permission denied"},   {0x02, false, 5, 0, "Device timeout"},
        {0x02, true, 5, 0, "Disk not ready"},      {0x0C, true, 5, 0x20, "Permission denied"},
        {0x0C, true, 5, 0x21, "Permission denied"}, {0x0C, true, 2, 0x20, "Device I/O error"},
        {0x09, false, 5, 0, "Out of paper"},
    };
    for (const CriticalCase& entry : cases) {
        prepare("1,30");
        state.version = {entry.major, 10};
        state.bios_data_fails = true;
        state.bios_data_failure = {entry.code, entry.disk, 0};
        state.extended_error = entry.extended;
        run_and_expect_as_found(entry.text);
        EXPECT_EQ(state.output, std::string("\r\n") + entry.text + " in module LAPDOZER at address 0BAD:00A5\r\n")
            << int(entry.code);
        std::vector<std::string> log = platform_double::machine_log();
        bool reset = std::find(log.begin(), log.end(), "disk reset") != log.end();
        EXPECT_EQ(reset, entry.code == 0x00) << int(entry.code);
    }
}

void fault_in_command(platform::RunTimeHandler::Kind handler) {
    void* caller = enter_procedure(__builtin_frame_address(0));
    platform_double::enter_handler(handler);
    leave_procedure(caller);
}

[[gnu::noinline]] void service_that_traps() {
    platform_double::enter_handler(platform::RunTimeHandler::overflow_trap);
    asm volatile("");
}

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
        state.vectors[0x00] = platform::handler_vector(platform::RunTimeHandler::divide_fault);
        state.vectors[0x04] = platform::handler_vector(platform::RunTimeHandler::overflow_trap);
        console.output_redirected = true;
        platform_double::run_step(body);
        EXPECT_EQ(state.output, std::string("\r\n") + text + " in module LAPDOZER at address 0BAD:00A5\r\n");
    }
}

}  // namespace
