// The DOS programs on bochs, whose FPU, like an AT-class machine's
// coprocessor, raises an unmasked fault through IRQ 13; the BIOS's INT 75h
// handler passes it on as INT 02h, the NMI. First the loader itself, tried
// with a probe of its own, then LAPDOZER.COM against the host build.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/bochs/bochs_machine.h"
#include "tests/dos/memory_block_cases.h"
#include "tests/dos/program_map.h"
#include "tests/host/program_runner.h"

namespace {

// The loader's report of a run that ended through function 4Ch or INT 20h
// with the Ctrl-Break setting and every vector put back.
std::string report(const std::string& exit, const std::string& bios, const std::string& irq13,
                   const std::string& nmi = "0000 0000", const std::string& keys = "0000") {
    return "exit " + exit + "\nbios " + bios + "\nbreak 01\nirq13 " + irq13 + "\nnmi " + nmi + "\nkeys " + keys +
           "\nvectors\n";
}

// The rest of the report of a run at the console: the rows of the screen
// from the top, blank rows down to the 25th, then the cursor.
std::string screen(const std::vector<std::string>& rows, const std::string& cursor) {
    std::string text = "screen\n";
    for (size_t row = 0; row < 25; ++row) text += (row < rows.size() ? rows[row] : "") + "\n";
    return text + "cursor " + cursor + "\n";
}

BochsRun run_of(const char* program, std::string tail, std::vector<std::string> environment = {},
                bool foreign_nmis = false) {
    BochsRun run;
    run.program = program;
    run.tail = std::move(tail);
    run.environment = std::move(environment);
    run.foreign_nmis = foreign_nmis;
    return run;
}

BochsOutcome run_stopped(const BochsRun& run) {
    BochsOutcome outcome = run_on_bochs(run);
    EXPECT_TRUE(outcome.stopped) << outcome.log;
    return outcome;
}

// The NMIs that the loader raised and that reached its own handler.
std::pair<int, int> nmi_counts(const std::string& report) {
    unsigned raised = 0, passed = 0;
    if (sscanf(report_field(report, "nmi").c_str(), "%4x %4x", &raised, &passed) != 2) return {-1, -1};
    return {static_cast<int>(raised), static_cast<int>(passed)};
}

TEST(Loader, RunsAProgramAsDosDoes) {
    struct Case {
        const char* what;
        std::string tail;
        std::vector<std::string> environment;
        std::string output;
        std::string report;
    };
    const Case cases[] = {
        {"tail, environment, functions 40h and 06h, INT 20h", "e  x", {"A=1", "NO87=", "PATH=C:\\"},
         "tail  e  x\r\nenvironment A=1\r\nenvironment NO87=\r\nenvironment PATH=C:\\\r\ndirect\r\n",
         report("00", "02 0F", "0000 0000")},
        {"return code", "x", {}, "", report("2A", "02 0F", "0000 0000")},
        // The probe's handler ends the program from inside the NMI, so the
        // BIOS's INT 75h handler never comes back.
        {"coprocessor fault through IRQ 13 to the NMI", "f", {}, "nmi B881\r\n", report("00", "02 0F", "0001 0000")},
        {"a call that the loader does not answer", "u", {}, "", "unknown 3975\n"},
    };
    for (const Case& test : cases) {
        BochsOutcome outcome = run_stopped(run_of(LAPDOZER_BOCHS_PROBE, test.tail, test.environment));
        EXPECT_EQ(outcome.output, test.output) << test.what;
        EXPECT_EQ(outcome.report, test.report) << test.what;
    }
}

TEST(Loader, RaisesNmisThatTheProgramPassesOn) {
    BochsOutcome outcome = run_stopped(run_of(LAPDOZER_BOCHS_PROBE, "n", {}, true));
    auto [raised, passed] = nmi_counts(outcome.report);
    EXPECT_GT(raised, 0) << outcome.report;
    EXPECT_EQ(passed, raised) << outcome.report;
    char line[32];
    snprintf(line, sizeof line, "passed %04X\r\n", static_cast<unsigned>(raised));
    EXPECT_EQ(outcome.output, line);
}

HostRun run_host(const BochsRun& run) { return run_host_build(run.tail, run.environment, run.hours, run.minutes); }

// The report's address is where the DOS program was loaded and the call
// site within it; the host build has addresses of its own.
void expect_dos_error_address(const std::string& output, const char* what) {
    std::smatch address;
    if (std::regex_search(output, address, std::regex(" at address ([0-9A-F]{4}):[0-9A-F]{4}\r?\n")))
        EXPECT_EQ(address[1], PROGRAM_SEGMENT) << what;
    else
        ADD_FAILURE() << what << ": no error address in [" << output << "]";
}

struct LapdozerCase {
    const char* what;
    std::string tail;
    std::vector<std::string> environment;
    std::string irq13;  // the loader's count of coprocessor faults and returns from them
    bool error = false;
    bool coprocessor = true;  // in the equipment word
};

BochsOutcome expect_as_host(const LapdozerCase& test, bool foreign_nmis) {
    BochsRun run = run_of(LAPDOZER_COM, test.tail, test.environment, foreign_nmis);
    run.coprocessor = test.coprocessor;
    BochsOutcome outcome = run_stopped(run);
    HostRun host = run_host(run);
    EXPECT_EQ(masked_error_address(outcome.output), masked_error_address(host.output)) << test.what;
    if (test.error) expect_dos_error_address(outcome.output, test.what);
    EXPECT_EQ(report_field(outcome.report, "exit"), "00") << test.what;
    EXPECT_EQ(report_field(outcome.report, "bios"), host.bios) << test.what;
    EXPECT_EQ(report_field(outcome.report, "irq13"), test.irq13) << test.what << "\n" << outcome.report;
    auto [raised, passed] = nmi_counts(outcome.report);
    EXPECT_EQ(passed, raised) << test.what << ": an NMI of the coprocessor's reached the loader, or a foreign one did not";
    EXPECT_EQ(report_field(outcome.report, "vectors"), "") << test.what << ": vectors left changed";
    EXPECT_EQ(report_field(outcome.report, "break"), "01") << test.what;
    EXPECT_EQ(report_field(outcome.report, "keys"), "0000") << test.what << ": a key prompt on a redirected output";
    return outcome;
}

struct ConsoleCase {
    const char* what;
    std::string tail;
    std::vector<std::string> environment;
    bool coprocessor;
    std::string irq13;
    std::string bios;
    std::string keys;
    std::vector<std::string> rows;
    std::string cursor;
};

// Error 6 at the console: an empty line, the report, another empty line and
// the key prompt, after whose key the cursor stands on the next line.
const std::vector<std::string> OVERFLOW_ROWS = {
    "", "Overflow in module LAPDOZER at address SSSS:OOOO", "", "Hit any key to return to system"};

// Standard output on the console, where the report and the key prompt go
// through the system's teletype output and the program's own screen writes
// through video memory; the loader shows the screen as it is at the end.
void expect_at_console(const ConsoleCase& test) {
    BochsRun run = run_of(LAPDOZER_COM, test.tail, test.environment);
    run.coprocessor = test.coprocessor;
    run.console = true;
    BochsOutcome outcome = run_stopped(run);
    EXPECT_EQ(outcome.output, "") << test.what;
    EXPECT_EQ(masked_error_address(outcome.report),
              report("00", test.bios, test.irq13, "0000 0000", test.keys) + screen(test.rows, test.cursor))
        << test.what;
    if (test.rows == OVERFLOW_ROWS) expect_dos_error_address(outcome.report, test.what);
}

// Standard output is a file, so every byte is the redirected stream's.
TEST(LapdozerOnBochs, SameBytesAsTheHostBuild) {
    const LapdozerCase cases[] = {
        {"help", "h", {}, "0000 0000"},
        {"set", "1,30", {}, "0000 0000"},
        {"show", "", {}, "0000 0000"},
        {"set in software arithmetic, NO87 printed", "1,30", {"NO87=  no x87 "}, "0000 0000"},
        {"16-bit integer overflow in software arithmetic", "40000,0", {"NO87="}, "0000 0000", true},
        {"set without a coprocessor", "1,30", {}, "0000 0000", false, false},
        {"16-bit integer overflow without a coprocessor", "40000,0", {}, "0000 0000", true, false},
    };
    for (const LapdozerCase& test : cases) expect_as_host(test, false);
}

// The 16-bit store of the conversion faults; the program's NMI handler keeps
// the fault and returns to the BIOS's INT 75h handler, which returns to the
// store, and the conversion raises the run-time error on its own stack.
TEST(LapdozerOnBochs, CoprocessorFaultBecomesTheRunTimeError) {
    const LapdozerCase cases[] = {
        {"40000", "40000,0", {}, "0001 0001", true},
        {"1E10", "1E10,0", {}, "0001 0001", true},
        {"the minutes", "1,1E10", {}, "0001 0001", true},
    };
    for (const LapdozerCase& test : cases) expect_as_host(test, false);
    expect_at_console({"at the console", "40000,0", {}, true, "0001 0001", "02 0F", "0001", OVERFLOW_ROWS, "04 00"});
}

// The key prompt follows an error at the console, and only an error.
TEST(LapdozerOnBochs, ConsoleRunsAndTheKeyPrompt) {
    const ConsoleCase cases[] = {
        {"error in software arithmetic", "40000,0", {"NO87="}, true, "0000 0000", "02 0F", "0001", OVERFLOW_ROWS,
         "04 00"},
        {"error without a coprocessor", "1E10,0", {}, false, "0000 0000", "02 0F", "0001", OVERFLOW_ROWS, "04 00"},
        {"set", "1,30", {}, true, "0000 0000", "01 1E", "0000",
         {"Delay time until standby, reset to 1 hour(s), 30 minute(s)."}, "01 00"},
        {"NO87's value through function 40h, then a show", "", {"NO87=  software"}, true, "0000 0000", "02 0F",
         "0000", {"software", "Delay time until standby, set at 2 hour(s), 15 minute(s)."}, "02 00"},
    };
    for (const ConsoleCase& test : cases) expect_at_console(test);
}

// The same failing call site reports the same address in both arithmetics.
TEST(LapdozerOnBochs, SameErrorReportInBothArithmetics) {
    for (const char* tail : {"40000,0", "1E10,0", "30,40000"}) {
        BochsOutcome coprocessor = run_stopped(run_of(LAPDOZER_COM, tail));
        BochsOutcome software = run_stopped(run_of(LAPDOZER_COM, tail, {"NO87="}));
        EXPECT_EQ(coprocessor.output, software.output) << tail;
        expect_dos_error_address(coprocessor.output, tail);
    }
}

// NMIs at every timer tick while the program has its NMI handler: each goes
// on to the handler that was there before, and the run ends as it would
// without them. Without a coprocessor in use the program never takes the NMI.
TEST(LapdozerOnBochs, PassesOnNmisThatAreNotTheCoprocessors) {
    const LapdozerCase cases[] = {
        {"set", "1,30", {}, "0000 0000"},
        {"help", "h", {}, "0000 0000"},
        {"conversions that round", "1.99999999999999999,59.5", {}, "0000 0000"},
        {"software arithmetic", "1,30", {"NO87="}, "0000 0000"},
        {"no coprocessor", "1,30", {}, "0000 0000", false, false},
    };
    for (const LapdozerCase& test : cases) {
        int raised = nmi_counts(expect_as_host(test, true).report).first;
        if (test.coprocessor && test.environment.empty())
            EXPECT_GT(raised, 0) << test.what << ": no NMI came while the program ran";
        else
            EXPECT_EQ(raised, 0) << test.what << ": the program took the NMI";
    }
}

// A standard output that takes no byte, as a file on a full disk does: the
// run writes to it no more, says so on standard error, still stores the
// pair and puts everything back, and ends with return code 1.
TEST(LapdozerOnBochs, FullOutputEndsWithAWriteError) {
    const LapdozerCase cases[] = {
        {"set", "7,7", {}, "0000 0000"},
        {"set in software arithmetic", "7,7", {"NO87="}, "0000 0000"},
        {"help", "h", {}, "0000 0000"},
        {"show in software arithmetic", "", {"NO87="}, "0000 0000"},
    };
    for (const LapdozerCase& test : cases) {
        BochsRun run = run_of(LAPDOZER_COM, test.tail, test.environment);
        run.output_full = true;
        BochsOutcome outcome = run_stopped(run);
        EXPECT_EQ(outcome.output, "") << test.what;
        EXPECT_EQ(outcome.error_output, "LAPDOZER: write error: disk full\r\n") << test.what;
        EXPECT_EQ(report_field(outcome.report, "exit"), "01") << test.what;
        EXPECT_EQ(report_field(outcome.report, "bios"), test.tail == "7,7" ? "07 07" : "02 0F") << test.what;
        EXPECT_EQ(report_field(outcome.report, "vectors"), "") << test.what << ": vectors left changed";
        EXPECT_EQ(report_field(outcome.report, "break"), "01") << test.what;
    }
}

// A tail that fills the program segment prefix up to its last byte without a
// CR ends before that byte, where the system would have put its CR.
TEST(LapdozerOnBochs, TailWithoutCrStopsAtTheLastByteOfThePrefix) {
    for (const std::vector<std::string>& environment : {std::vector<std::string>{}, {"NO87="}}) {
        BochsRun run = run_of(LAPDOZER_COM, std::string(122, ' ') + "1,30", environment);
        run.tail_unended = true;
        BochsOutcome outcome = run_stopped(run);
        EXPECT_EQ(outcome.output, "Delay time until standby, reset to 1 hour(s), 3 minute(s).\r\n");
        EXPECT_EQ(report_field(outcome.report, "bios"), "01 03");
        EXPECT_EQ(report_field(outcome.report, "exit"), "00");
    }
}

// The memory block's edges (tests/dos/memory_block_cases.h), in both
// arithmetics: every run ends with return code 0 and puts every vector back.
TEST(LapdozerOnBochs, StringAreaEndsWithTheMemoryBlock) {
    const std::vector<MemoryBlockCase> blocks = memory_block_cases();
    ASSERT_FALSE(blocks.empty());
    for (const std::vector<std::string>& environment : {std::vector<std::string>{}, {"NO87="}}) {
        for (const MemoryBlockCase& block : blocks) {
            BochsRun run = run_of(LAPDOZER_COM, block.tail, environment);
            run.block_paragraphs = block.paragraphs;
            BochsOutcome outcome = run_stopped(run);
            std::string what = std::to_string(block.paragraphs) + " paragraphs, " + block.tail;
            EXPECT_EQ(masked_error_address(outcome.output), block.output) << what;
            EXPECT_EQ(report_field(outcome.report, "bios"), block.bios) << what;
            EXPECT_EQ(report_field(outcome.report, "exit"), "00") << what;
            EXPECT_EQ(report_field(outcome.report, "vectors"), "") << what;
        }
    }
}

}  // namespace

namespace {

// An environment of about the given bytes, its entries and their NULs
// counted: entries of 100 bytes, then the last one.
std::vector<std::string> environment_of_size(size_t bytes, const std::string& last) {
    std::vector<std::string> entries;
    size_t used = last.size() + 1;
    for (int index = 0; used + 100 <= bytes; ++index, used += 100) {
        std::string entry = "V" + std::to_string(10000 + index) + "=";
        entry.resize(99, static_cast<char>('a' + index % 26));
        entries.push_back(entry);
    }
    entries.push_back(last);
    return entries;
}

}  // namespace

// NO87 is read where the system keeps the environment, so it is found
// whatever memory the program has: a value of 115 bytes in the blocks at the
// edge of the string area, and NO87 as the last entry of a 32,500-byte
// environment in blocks from the smallest that runs to all there is. The
// tail tells the arithmetics apart: the coprocessor rounds -3E-324 down to
// -1, stored as 255 hours; software arithmetic cuts the subnormal to 0.
TEST(LapdozerOnBochs, No87IsFoundWhateverTheMemoryBlock) {
    const std::string tail = "-3E-324,5";
    BochsOutcome coprocessor = run_stopped(run_of(LAPDOZER_COM, tail, {"PATH=C:\\DOS"}));
    ASSERT_EQ(coprocessor.output, "Delay time until standby, reset to 255 hour(s), 5 minute(s).\r\n");

    unsigned long stack_top = memory_reach();
    ASSERT_NE(stack_top, 0u);
    // The smallest block that runs the tail: the stack, the word that the
    // system pushes, and the tail's arguments (its bytes but the comma) in
    // the string area.
    uint16_t smallest = static_cast<uint16_t>((stack_top + 2 + (tail.size() - 1) + 15) / 16);
    const std::string long_value(115, 'v');
    struct Environment {
        std::vector<std::string> entries;
        std::string value;
        std::vector<uint16_t> blocks;
    };
    std::vector<uint16_t> edge;
    for (uint16_t paragraphs = smallest; paragraphs <= smallest + 12; ++paragraphs) edge.push_back(paragraphs);
    const Environment environments[] = {
        {{"PATH=C:\\DOS", "NO87=" + long_value, "COMSPEC=C:\\COMMAND.COM"}, long_value, edge},
        {environment_of_size(32500, "NO87=last"),
         "last",
         // Below and above the block where a copy of the environment above the
         // stack would just fit.
         {smallest, static_cast<uint16_t>(smallest + 1), static_cast<uint16_t>(smallest + 0x100),
          static_cast<uint16_t>(smallest + 32520 / 16 - 4), static_cast<uint16_t>(smallest + 32520 / 16 + 1),
          0xFFF, 0}},
    };
    for (const Environment& environment : environments) {
        for (uint16_t paragraphs : environment.blocks) {
            BochsRun run = run_of(LAPDOZER_COM, tail, environment.entries);
            run.block_paragraphs = paragraphs;
            BochsOutcome outcome = run_stopped(run);
            std::string what = std::to_string(environment.entries.size()) + " entries, " +
                               std::to_string(paragraphs) + " paragraphs";
            EXPECT_EQ(outcome.output,
                      environment.value + "\r\nDelay time until standby, reset to 0 hour(s), 5 minute(s).\r\n")
                << what;
            EXPECT_EQ(report_field(outcome.report, "bios"), "00 05") << what;
            EXPECT_EQ(report_field(outcome.report, "exit"), "00") << what;
        }
    }
}
