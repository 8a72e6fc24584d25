// LAPDOZER.COM under a real DOS, booted on bochs from the user's floppy
// image: many runs in one boot, one after another as a user makes them, so
// that what one run leaves behind meets the next. Each run goes through the
// DOS's own EXEC; one group goes through the image's own COMMAND.COM.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/bochs/bochs_machine.h"
#include "tests/dos/memory_block_cases.h"
#include "tests/dos/program_map.h"
#include "tests/host/program_runner.h"
#include "tests/realdos/dos_machine.h"

namespace {

// Break checking as the shell sets it before each run, unless a case asks
// for it on.
const std::string BREAK_OFF = "00";
const std::string BREAK_ON = "01";
const std::string NORMAL_END = "00 00";
const uint16_t CTRL_C = 0x2E03;
const uint16_t ENTER = 0x1C0D;

class RealDos : public testing::Test {
protected:
    void SetUp() override {
        if (dos_image().empty()) GTEST_SKIP() << "LAPDOZER_DOS_IMAGE names no image";
        kind = dos_kind(dos_image());
        ASSERT_NE(kind, DosKind::unknown) << dos_image() << " holds neither KERNEL.SYS nor IO.SYS";
    }

    // The configuration that turns the DOS's interrupt stacks on, as each
    // DOS spells it; FreeDOS has them on unless told otherwise.
    std::vector<std::string> interrupt_stacks_on() const {
        if (kind == DosKind::freedos) return {};
        return {"STACKS=9,128"};
    }

    DosKind kind = DosKind::unknown;
};

DosOutcome boot_stopped(const DosBoot& boot) {
    DosOutcome outcome = boot_dos(boot);
    EXPECT_TRUE(outcome.stopped) << "the shell did not end its table\n" << outcome.serial << outcome.log;
    EXPECT_EQ(outcome.reports.size(), boot.cases.size()) << outcome.serial;
    return outcome;
}

std::string output_name(size_t index) {
    return "A:\\O" + std::to_string(index) + ".TXT";
}

DosCase redirected(const std::string& tail, std::vector<std::string> environment = {}) {
    DosCase run;
    run.tail = tail;
    run.environment = std::move(environment);
    return run;
}

// Each case's output to a file of its own, named after its place.
std::vector<DosCase> numbered(std::vector<DosCase> cases) {
    for (size_t index = 0; index < cases.size(); ++index)
        if (cases[index].output_file.empty() && !cases[index].screen) cases[index].output_file = output_name(index);
    return cases;
}

const CaseReport& report_of(const DosOutcome& outcome, size_t index) {
    static const CaseReport MISSING{"(no report)", "", "", "", "", {}, ""};
    return index < outcome.reports.size() ? outcome.reports[index] : MISSING;
}

// The run ended normally, through function 4Ch, with every vector and the
// break setting as the shell had them before it.
void expect_state_put_back(const DosCase& run, const CaseReport& report, const std::string& what,
                           const std::string& exit = NORMAL_END) {
    EXPECT_EQ(report.exit, exit) << what;
    EXPECT_EQ(report.vectors, "") << what << ": vectors left changed";
    EXPECT_EQ(report.break_checking, run.break_on ? BREAK_ON : BREAK_OFF) << what;
}

std::string what_of(const DosCase& run, size_t index) {
    std::string what = "case " + std::to_string(index + 1) + " [" + run.tail + "]";
    for (const std::string& entry : run.environment) what += " " + entry;
    return what;
}

// The report's address: in the program's segment, which lies above the
// shell's, and at the offset that the same failing call has in every run.
struct ErrorAddress {
    unsigned segment = 0;
    unsigned offset = 0;
};

bool error_address_in(const std::string& output, ErrorAddress* address) {
    std::smatch found;
    if (!std::regex_search(output, found, std::regex(" at address ([0-9A-F]{4}):([0-9A-F]{4})\r\n"))) return false;
    address->segment = static_cast<unsigned>(std::stoul(found[1], nullptr, 16));
    address->offset = static_cast<unsigned>(std::stoul(found[2], nullptr, 16));
    return true;
}

// Every redirected case against the host build: the same bytes but the
// error address, the same BIOS bytes after the run, the state put back.
// An error's address names the same call for the same tail in both
// arithmetics.
void expect_as_host(const DosBoot& boot, const DosOutcome& outcome) {
    std::map<std::string, unsigned> offsets;
    for (size_t index = 0; index < boot.cases.size(); ++index) {
        const DosCase& run = boot.cases[index];
        const CaseReport& report = report_of(outcome, index);
        std::string what = what_of(run, index);
        HostRun host = run_host_build(run.tail, run.environment, run.hours, run.minutes);
        std::string output = file_on_image(outcome.image_a, run.output_file.substr(3));
        EXPECT_EQ(masked_error_address(output), masked_error_address(host.output)) << what;
        EXPECT_EQ(report.bios, host.bios) << what;
        expect_state_put_back(run, report, what);
        ErrorAddress address;
        if (error_address_in(output, &address)) {
            EXPECT_GT(address.segment, 0x0060u) << what;
            EXPECT_LT(address.segment, 0xA000u) << what;
            auto [known, added] = offsets.emplace(run.tail, address.offset);
            EXPECT_EQ(address.offset, known->second) << what << ": another address than before for this tail";
        }
    }
}

const std::vector<std::string> TAILS = {
    "", "h", "H", "h,5", "   h", "hh", "h x", "0,0", "0", ",,", "2", ",30", "1,,30", "1,30,5", "24,59",
    "25,0", "24,60", "30,70", "-1,0", "1.9,0", "1, 30", "1e1,5", "&H18,0", "&h1f,&o17", "40000,0", "1E400,0",
    "1.5%,0", "30,40000", "12abc,1", "1 2,3", "- 7,1", ".5,5", "1d-1,2", "&HFFFF,1", "&H10000,1", "&HFFFF&,1",
    "12%,12&", "1E400%,0", "-1E-400,3", "24.9999999999999999,1", "-32768,1", "1,30",
};

// The redirected runs of the DOS tests, in coprocessor and in software
// arithmetic (NO87 set and printed, NO87 empty), with break checking off
// and on: the output, the range messages and the run-time errors, the
// BIOS bytes, the exit code and the state after each.
TEST_F(RealDos, RedirectedRunsMatchTheHostBuild) {
    std::vector<DosCase> cases;
    for (const std::vector<std::string>& environment :
         {std::vector<std::string>{}, {"NO87="}, {"PATH=A:\\", "NO87=  software "}})
        for (const std::string& tail : TAILS) cases.push_back(redirected(tail, environment));
    for (size_t index = 0; index < cases.size(); index += 3) cases[index].break_on = true;
    DosBoot boot;
    boot.cases = numbered(cases);
    DosOutcome outcome = boot_stopped(boot);
    expect_as_host(boot, outcome);
    RecordProperty("boot_seconds", std::to_string(outcome.seconds));
    printf("%zu runs in one boot: %.2f s\n", boot.cases.size(), outcome.seconds);
}

// The coprocessor's faults, many in one boot, each followed by ordinary
// runs that must still come back: with the DOS's interrupt stacks on (the
// NMI handler then runs on a stack of the DOS's own, which it gets back
// only when the handler returns) and off. MS-DOS 4.0 switches stacks on
// IRQ 13's way only at the NMI's vector, which the program's handler holds
// during the run: there its faults stay on the program's stack either way.
TEST_F(RealDos, CoprocessorFaultsWithAndWithoutInterruptStacks) {
    const std::vector<std::string> faulting = {"40000,0", "30,40000", "40000", "1E10,0", "1,1E10", "&HFFFF&,1"};
    std::vector<DosCase> cases;
    for (int round = 0; round < 3; ++round)
        for (const std::string& tail : faulting) {
            cases.push_back(redirected(tail));
            cases.push_back(redirected("&HFFFF,&HFFFF"));
        }
    cases.push_back(redirected("40000,0", {"NO87="}));
    cases.push_back(redirected("1,30"));
    std::vector<std::vector<std::string>> configurations = {interrupt_stacks_on(), {"STACKS=0,0"}};
    if (kind == DosKind::freedos) configurations.push_back({"STACKS=9,256"});
    for (const std::vector<std::string>& configuration : configurations) {
        DosBoot boot;
        boot.configuration = configuration;
        boot.cases = numbered(cases);
        SCOPED_TRACE(configuration.empty() ? "the DOS's default stacks" : configuration[0]);
        expect_as_host(boot, boot_stopped(boot));
    }
}

// The memory block's edges (tests/dos/memory_block_cases.h), in both
// arithmetics: the block as EXEC gives it, and shrunk by the shell.
TEST_F(RealDos, MemoryBlockEdges) {
    const std::vector<MemoryBlockCase> blocks = memory_block_cases();
    ASSERT_FALSE(blocks.empty());
    std::vector<DosCase> cases;
    for (const std::vector<std::string>& environment : {std::vector<std::string>{}, {"NO87="}})
        for (const MemoryBlockCase& block : blocks) {
            DosCase run = redirected(block.tail, environment);
            run.block_paragraphs = block.paragraphs;
            cases.push_back(run);
        }
    DosBoot boot;
    boot.cases = numbered(cases);
    DosOutcome outcome = boot_stopped(boot);
    for (size_t index = 0; index < boot.cases.size(); ++index) {
        const MemoryBlockCase& block = blocks[index % blocks.size()];
        const DosCase& run = boot.cases[index];
        std::string what = what_of(run, index) + " in " + std::to_string(block.paragraphs) + " paragraphs";
        EXPECT_EQ(masked_error_address(file_on_image(outcome.image_a, run.output_file.substr(3))), block.output)
            << what;
        EXPECT_EQ(report_of(outcome, index).bios, block.bios) << what;
        expect_state_put_back(run, report_of(outcome, index), what);
    }
}

// The screen as the shell read it from video memory after a run at the
// console, against the same run on the tests' own loader (tests/bochs).
std::vector<std::string> loader_screen(const DosCase& run, std::string* cursor) {
    BochsRun loader;
    loader.program = LAPDOZER_COM;
    loader.tail = run.tail;
    loader.environment = run.environment;
    loader.console = true;
    loader.hours = run.hours;
    loader.minutes = run.minutes;
    BochsOutcome outcome = run_on_bochs(loader);
    std::vector<std::string> rows;
    size_t at = outcome.report.find("\nscreen\n");
    if (at == std::string::npos) return rows;
    std::istringstream lines(outcome.report.substr(at + 8));
    for (std::string line; rows.size() < 25 && std::getline(lines, line);) rows.push_back(line);
    *cursor = report_field(outcome.report, "cursor");
    return rows;
}

std::vector<std::string> masked_rows(std::vector<std::string> rows) {
    for (std::string& row : rows) row = masked_error_address(row);
    return rows;
}

// At the console, not redirected: the help screen, a result line, and an
// error report whose key prompt a key answers (put in the buffer after the
// prompt's flush).
TEST_F(RealDos, ConsoleScreenFromVideoMemory) {
    std::vector<DosCase> cases;
    for (const char* tail : {"h", "1,30", "40000,0", "1E10,0"}) {
        DosCase run;
        run.tail = tail;
        run.screen = true;
        run.keys_later = {ENTER};
        cases.push_back(run);
    }
    cases.push_back(cases[2]);
    cases.back().environment = {"NO87="};
    DosBoot boot;
    boot.cases = cases;
    DosOutcome outcome = boot_stopped(boot);
    for (size_t index = 0; index < cases.size(); ++index) {
        const DosCase& run = cases[index];
        const CaseReport& report = report_of(outcome, index);
        std::string what = what_of(run, index);
        std::string cursor;
        std::vector<std::string> expected = loader_screen(run, &cursor);
        EXPECT_EQ(masked_rows(report.screen), masked_rows(expected)) << what;
        EXPECT_EQ(report.cursor, cursor) << what;
        bool error = run.tail == "40000,0" || run.tail == "1E10,0";
        EXPECT_EQ(report.keys, error ? "00 00" : "00 01") << what << ": the key prompt, and only after an error";
        expect_state_put_back(run, report, what);
    }
}

// Ctrl-C as the DOS sees it: in the keyboard buffer before the run, with
// break checking off and on, at the console and redirected; and after an
// error at the console, with break checking on (and off, under MS-DOS),
// as the key that answers the prompt. The shell, whose Ctrl-C handler lets
// the run go on, is the parent. However the DOS takes it, the run leaves
// the vectors and the break setting as they were.
TEST_F(RealDos, CtrlCAsTheDosSeesIt) {
    std::vector<DosCase> cases;
    for (bool break_on : {false, true})
        for (bool screen : {false, true})
            for (const char* tail : {"1,30", "h", "40000,0"}) {
                DosCase run = redirected(tail);
                run.break_on = break_on;
                run.screen = screen;
                run.keys_before = {CTRL_C};
                if (run.tail == "40000,0" && screen) run.keys_later = {CTRL_C, ENTER};
                cases.push_back(run);
            }
    DosBoot boot;
    boot.cases = numbered(cases);
    DosOutcome outcome = boot_stopped(boot);
    for (size_t index = 0; index < boot.cases.size(); ++index) {
        const DosCase& run = boot.cases[index];
        const CaseReport& report = report_of(outcome, index);
        std::string what = what_of(run, index) + (run.break_on ? " break on" : " break off") +
                           (run.screen ? " at the console" : " redirected");
        EXPECT_EQ(report.exit, NORMAL_END) << what;
        EXPECT_EQ(report.vectors, "") << what << ": vectors left changed";
        EXPECT_EQ(report.break_checking, run.break_on ? BREAK_ON : BREAK_OFF) << what;
    }
}

// With break checking off, a Ctrl-C waiting in the buffer when the error
// prompt flushes it makes FreeDOS raise interrupt 23h (MS-DOS's flush of the
// buffer does not check). The program's handler
// puts the state back and passes the interrupt on; a parent's handler that
// lets the run go on (this shell's, as many menus' do) brings the run back,
// and its end steps then set the keyboard vector (09h) from the copy already
// put back: the ledger writes that change down too and undoes it at the
// end, so nothing is left changed.
TEST_F(RealDos, CtrlCAtTheErrorPromptThatTheParentLetsGoOn) {
    DosCase run;
    run.tail = "40000,0";
    run.screen = true;
    run.keys_before = {CTRL_C};
    run.keys_later = {CTRL_C, ENTER};
    DosBoot boot;
    boot.cases = {run};
    DosOutcome outcome = boot_stopped(boot);
    expect_state_put_back(run, report_of(outcome, 0), what_of(run, 0));
}

// A DOS that reports a version below 2.10: the message, and nothing changed.
TEST_F(RealDos, VersionBelow210) {
    if (kind != DosKind::freedos) GTEST_SKIP() << "only FreeDOS's configuration sets the version it reports";
    for (const char* version : {"2.0", "2.9", "1.0"}) {
        DosBoot boot;
        boot.configuration = {std::string("VERSION=") + version};
        boot.cases = numbered({redirected("1,30"), redirected("1,30", {"NO87="})});
        DosOutcome outcome = boot_stopped(boot);
        for (size_t index = 0; index < boot.cases.size(); ++index) {
            const DosCase& run = boot.cases[index];
            std::string what = what_of(run, index) + " on version " + version;
            const char* expected = version[0] == '1' ? "" : "\r\nRequires DOS 2.10 or later\r\n";
            EXPECT_EQ(file_on_image(outcome.image_a, run.output_file.substr(3)), expected) << what;
            EXPECT_EQ(report_of(outcome, index).bios, "02 0F") << what;
            expect_state_put_back(run, report_of(outcome, index), what);
        }
    }
}

// A floppy with no free cluster for the output: the write error on handle
// 2 (the console), errorlevel 1, the pair still stored, and a file system
// that fsck.fat finds sound. With a few bytes left in the last cluster of
// the file appended to, those bytes are written first. (The DOS's own
// check, CHKDSK, is not on every image; fsck.fat stands for it.)
TEST_F(RealDos, FullDisk) {
    std::string empty = empty_floppy();
    std::string full = with_file(empty, "FILL.BIN", std::string(free_bytes(empty), 'x'));
    const std::string kept(500, 'k');
    std::string nearly = with_file(empty, "OUT.TXT", kept);
    nearly = with_file(nearly, "FILL.BIN", std::string(free_bytes(nearly), 'x'));
    ASSERT_EQ(free_bytes(full), 0u);
    ASSERT_EQ(free_bytes(nearly), 0u);
    struct Disk {
        const char* what;
        std::string image;
        bool append;
    };
    for (const Disk& disk : {Disk{"no byte free", full, false}, Disk{"12 bytes free", nearly, true}}) {
        std::vector<DosCase> cases;
        for (const std::vector<std::string>& environment : {std::vector<std::string>{}, {"NO87="}})
            for (const char* tail : {"7,7", "h"}) {
                DosCase run = redirected(tail, environment);
                run.output_file = "B:\\OUT.TXT";
                run.append = disk.append;
                run.screen = true;
                cases.push_back(run);
            }
        // Then once through the DOS's own shell, whose IF ERRORLEVEL sees
        // the return code.
        DosCase through_shell;
        through_shell.program = COMMAND_SHELL;
        through_shell.tail = "/C A:\\FULL.BAT";
        through_shell.environment = {"COMSPEC=A:\\COMMAND.COM", "PATH=A:\\"};
        DosBoot boot;
        boot.cases = cases;
        boot.cases.push_back(through_shell);
        boot.files = {{"FULL.BAT", "@ECHO OFF\r\nLAPDOZER 8,8 >>B:\\OUT.TXT\r\nIF ERRORLEVEL 1 ECHO one>A:\\LEVEL.TXT\r\n"}};
        boot.drive_b = {true, false, disk.image};
        DosOutcome outcome = boot_stopped(boot);
        EXPECT_EQ(file_on_image(outcome.image_a, "LEVEL.TXT"), "one\r\n") << disk.what;
        EXPECT_EQ(report_of(outcome, cases.size()).bios, "08 08") << disk.what;
        for (size_t index = 0; index < cases.size(); ++index) {
            const DosCase& run = cases[index];
            const CaseReport& report = report_of(outcome, index);
            std::string what = std::string(disk.what) + ", " + what_of(run, index);
            std::vector<std::string> screen(25, "");
            screen[0] = "LAPDOZER: write error: disk full";
            EXPECT_EQ(report.screen, screen) << what;
            EXPECT_EQ(report.bios, run.tail == "7,7" ? "07 07" : "02 0F") << what;
            expect_state_put_back(run, report, what, "00 01");
        }
        std::string written = file_on_image(outcome.image_b, "OUT.TXT");
        if (disk.append) {
            // FreeDOS writes as much of a write as fits: the first run's
            // line fills the 12 bytes, and the runs after it find no room.
            // MS-DOS writes nothing of a write that does not fit whole: the
            // line of 7,7 goes nowhere, and each help screen gets in its
            // first two writes, the empty line and the corner of the box.
            HostRun host = run_host_build("7,7", {}, 2, 15);
            HostRun help = run_host_build("h", {}, 2, 15);
            std::string expected = kind == DosKind::msdos ? kept + help.output.substr(0, 3) + help.output.substr(0, 3)
                                                          : kept + host.output.substr(0, 12);
            EXPECT_EQ(written, expected) << disk.what;
        } else {
            EXPECT_EQ(written, "") << disk.what;
        }
        std::string said;
        EXPECT_EQ(check_file_system(outcome.image_b, &said), 0) << disk.what << "\n" << said;
    }
}

// The output file, there already, on a write-protected floppy. FreeDOS and
// MS-DOS alike keep the written sectors in their buffers while the program
// runs, and try the drive only as it ends, once they have put the parent's
// handler of interrupt 24h back: the run itself meets no error, and ends
// with everything put back, and the floppy stays as it was. One boot each,
// since the parent's failing close is left to the next run.
TEST_F(RealDos, WriteProtectedFloppy) {
    const std::string disk = with_file(empty_floppy(), "OUT.TXT", "");
    for (const std::vector<std::string>& environment : {std::vector<std::string>{}, {"NO87="}})
        for (const char* tail : {"7,7", "h"}) {
            DosCase run = redirected(tail, environment);
            run.output_file = "B:\\OUT.TXT";
            run.append = true;
            run.screen = true;
            DosBoot boot;
            boot.cases = {run};
            boot.drive_b = {true, true, disk};
            DosOutcome outcome = boot_stopped(boot);
            const CaseReport& report = report_of(outcome, 0);
            std::string what = what_of(run, 0);
            EXPECT_EQ(report.screen, std::vector<std::string>(25, "")) << what << "\n" << outcome.serial;
            expect_state_put_back(run, report, what);
            EXPECT_EQ(outcome.image_b, disk) << what << ": the write-protected floppy changed";
        }
}

// Standard output on PRN, whose printer is off line: the DOS's printer
// driver writes through at once, so the DOS itself calls the program's
// critical-error handler inside the program's own write, with the error
// code its driver makes of the BIOS's time-out. The report, which goes to
// standard output too, reaches the printer where it is on line again by then
// (a user who puts it on line at the error); where it stays off line, the
// report's own failures are ignored and it is lost. Either way the run ends
// with return code 0 and everything put back, the screen untouched, and the
// machine runs on: a printer on line takes a run's output again, and a run
// at the console shows its line.
TEST_F(RealDos, PrinterOffLineInTheProgramsWrite) {
    // MS-DOS's driver reports a time-out as "not ready" (02h), FreeDOS's as
    // a write fault (0Ah); for a character device they are these errors.
    const std::string report = "\r\n" + std::string(kind == DosKind::msdos ? "Device timeout" : "Device fault") +
                               " in module LAPDOZER at address SSSS:OOOO\r\n";
    std::vector<DosCase> cases;
    for (const std::vector<std::string>& environment : {std::vector<std::string>{}, {"NO87="}})
        for (Printer printer : {Printer::back_on_line, Printer::off_line})
            for (const char* tail : {"1,30", "h"}) {
                DosCase run = redirected(tail, environment);
                run.output_file = "PRN";
                run.printer = printer;
                run.screen = true;
                run.break_on = printer == Printer::off_line;
                cases.push_back(run);
            }
    DosCase printed = redirected("2,45");
    printed.output_file = "PRN";
    DosCase at_console;
    at_console.tail = "3,4";
    at_console.screen = true;
    DosBoot boot;
    boot.cases = cases;
    boot.cases.push_back(printed);
    boot.cases.push_back(at_console);
    DosOutcome outcome = boot_stopped(boot);

    std::string expected_printer;
    for (size_t index = 0; index < cases.size(); ++index) {
        const DosCase& run = cases[index];
        const CaseReport& report_seen = report_of(outcome, index);
        std::string what = what_of(run, index) + (run.printer == Printer::off_line ? " off line" : " back on line");
        EXPECT_EQ(report_seen.screen, std::vector<std::string>(25, "")) << what;
        EXPECT_EQ(report_seen.bios, run.tail == "1,30" ? "01 1E" : "02 0F") << what;
        expect_state_put_back(run, report_seen, what);
        if (run.printer == Printer::back_on_line) expected_printer += report;
    }
    expected_printer += run_host_build("2,45", {}, 2, 15).output;
    EXPECT_EQ(masked_error_address(outcome.printer), expected_printer);
    // Each report names the return point of the call in the command logic
    // whose write failed: one for the result line, one for the help screen,
    // the same in both arithmetics.
    auto [start, size] = run_command_extent();
    ASSERT_NE(size, 0u);
    std::vector<ErrorAddress> addresses;
    const std::regex address_pattern(" at address ([0-9A-F]{4}):([0-9A-F]{4})\r\n");
    for (std::sregex_iterator found(outcome.printer.begin(), outcome.printer.end(), address_pattern), end;
         found != end; ++found)
        addresses.push_back({static_cast<unsigned>(std::stoul((*found)[1], nullptr, 16)),
                             static_cast<unsigned>(std::stoul((*found)[2], nullptr, 16))});
    ASSERT_EQ(addresses.size(), 4u) << outcome.printer;
    for (const ErrorAddress& address : addresses) {
        EXPECT_GT(address.segment, 0x0060u);
        EXPECT_LT(address.segment, 0xA000u);
        EXPECT_GT(address.offset, start);
        EXPECT_LT(address.offset, start + size);
    }
    EXPECT_NE(addresses[0].offset, addresses[1].offset);
    EXPECT_EQ(addresses[2].offset, addresses[0].offset);
    EXPECT_EQ(addresses[3].offset, addresses[1].offset);
    const CaseReport& printed_report = report_of(outcome, cases.size());
    EXPECT_EQ(printed_report.bios, "02 2D");
    expect_state_put_back(printed, printed_report, "printed");
    const CaseReport& console_report = report_of(outcome, cases.size() + 1);
    ASSERT_FALSE(console_report.screen.empty()) << outcome.serial;
    EXPECT_EQ(console_report.screen[0] + "\r\n", run_host_build("3,4", {}, 2, 15).output);
    expect_state_put_back(at_console, console_report, "at the console");
}

// Through the image's own COMMAND.COM: its redirection (> and >>), SET
// NO87= and IF ERRORLEVEL, run from a batch file.
TEST_F(RealDos, ThroughTheDosShell) {
    const std::vector<std::string> batch = {
        "@ECHO OFF",
        "LAPDOZER 1,30 >A:\\C1.TXT",
        "LAPDOZER >>A:\\C1.TXT",
        "LAPDOZER 40000,0 >>A:\\C1.TXT",
        "IF ERRORLEVEL 1 ECHO one >A:\\C2.TXT",
        "IF NOT ERRORLEVEL 1 ECHO zero >A:\\C2.TXT",
        "SET NO87=shell",
        "LAPDOZER 40000,0 >A:\\C3.TXT",
        "LAPDOZER h>>A:\\C3.TXT",
        "LAPDOZER h >>A:\\C3.TXT",
        "SET NO87=",
        "LAPDOZER 3,4 >A:\\C4.TXT",
    };
    std::string text;
    for (const std::string& line : batch) text += line + "\r\n";
    DosCase run;
    run.program = COMMAND_SHELL;
    run.tail = "/C A:\\RUNS.BAT";
    run.environment = {"COMSPEC=A:\\COMMAND.COM", "PATH=A:\\"};
    DosBoot boot;
    boot.cases = {run};
    boot.files = {{"RUNS.BAT", text}};
    DosOutcome outcome = boot_stopped(boot);
    EXPECT_EQ(report_of(outcome, 0).vectors, "");
    EXPECT_EQ(report_of(outcome, 0).bios, "03 04");
    auto host = [](const std::string& tail, std::vector<std::string> environment = {}, uint8_t hours = 2,
                   uint8_t minutes = 15) { return run_host_build(tail, environment, hours, minutes).output; };
    EXPECT_EQ(masked_error_address(file_on_image(outcome.image_a, "C1.TXT")),
              masked_error_address(host("1,30") + host("", {}, 1, 30) + host("40000,0", {}, 1, 30)));
    EXPECT_EQ(file_on_image(outcome.image_a, "C2.TXT"), "zero \r\n");
    EXPECT_EQ(masked_error_address(file_on_image(outcome.image_a, "C3.TXT")),
              masked_error_address(host("40000,0", {"NO87=shell"}, 1, 30) + host("h", {"NO87=shell"}, 1, 30) +
                                   host("h ", {"NO87=shell"}, 1, 30)));
    EXPECT_EQ(file_on_image(outcome.image_a, "C4.TXT"), host("3,4", {}, 1, 30));
}

}  // namespace

