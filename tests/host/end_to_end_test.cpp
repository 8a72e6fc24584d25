// Runs the built program as a user does: real files, real redirection.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "tests/help_box.h"
#include "tests/host/program_fixture.h"

namespace {

// Each test starts the program with chosen arguments, environment and standard output, then
// compares the text, the exit status and often the bytes of the state file. A test seeds an image
// or begins with no file, and its successive runs share that file, so a later report shows what an
// earlier set stored and the order of runs matters. The fault table is the exception: its cases
// build their own folders and environment. Errors that the program reports itself still end with
// status 0; only a failing standard output gives status 1.
class Program : public ProgramFixture {};

TEST_F(Program, ReportsWithoutAFileAndCreatesNone) {
    Outcome outcome = run({});
    EXPECT_EQ(outcome.output, set_at(0, 0));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(access(state_home().c_str(), F_OK), -1);
}

TEST_F(Program, SetChangesExactlyTheTwoBytes) {
    seed(patterned_image(3, 45));
    EXPECT_EQ(run({"1,30"}).output, reset_to(1, 30));
    // Comparing the whole image, not just offsets 0xC8 (minutes) and 0xC9 (hours), catches a stray
    // write to any other byte.
    EXPECT_EQ(read_file(folder.state_file()), patterned_image(1, 30));
    EXPECT_EQ(run({}).output, set_at(1, 30));
}

TEST_F(Program, RangeMessageLeavesTheImageAlone) {
    seed(patterned_image(3, 45));
    EXPECT_EQ(run({"25,0"}).output, "Hours must be 24 or less!\r\n");
    // 24 is the highest hour accepted, so only the minutes can be at fault here.
    EXPECT_EQ(run({"24,60"}).output, "Minutes must be 59 or less!\r\n");
    EXPECT_EQ(read_file(folder.state_file()), patterned_image(3, 45));
}

TEST_F(Program, ShortImageReadsMissingBytesAsZero) {
    // 0xC9 bytes fill offsets 0 to 0xC8: the minutes byte is there and holds 7, while the hours
    // byte at 0xC9 is missing and reads as 0.
    seed(std::string(0xC9, '\x07'));  // ends just before the hours byte
    EXPECT_EQ(run({}).output, set_at(0, 7));
}

TEST_F(Program, FirstWriteCreatesPrivateFoldersAndFile) {
    // The program inherits the mask. With 0 nothing is filtered out, so the modes checked below
    // are those the program itself asks for. The old mask is back before the first assertion that
    // can leave the test.
    mode_t previous = umask(0);
    Outcome outcome = run({"2"});
    umask(previous);
    EXPECT_EQ(outcome.output, reset_to(2, 0));
    struct stat status {};
    ASSERT_EQ(stat(state_home().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((state_home() + "/lapdozer").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(folder.state_file().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(Program, ArgumentsAreJoinedByBlanks) {
    // The two arguments become "1, 30", so this also covers a blank after the comma.
    EXPECT_EQ(run({"1,", "30"}).output, reset_to(1, 30));
    EXPECT_EQ(run({"h"}).output.substr(0, 3), "\r\n\xC9");
}

TEST_F(Program, StateFolderFallsBackToHome) {
    // An empty or a relative XDG_STATE_HOME counts as unset, and the file goes below HOME instead.
    for (const char* xdg : {"", "relative/state"}) {
        Invocation call = invocation({"4,5"});
        call.environment["XDG_STATE_HOME"] = xdg;
        EXPECT_EQ(run_program(call).output, reset_to(4, 5));
        // Minutes lie before hours in the image, so 4,5 is stored as 05 04.
        EXPECT_EQ(read_file(folder.path() + "/home/.local/state/lapdozer/bios-data-area").substr(0xC8, 2),
                  "\x05\x04");
    }
}

TEST_F(Program, NoStateFolderIsDeviceUnavailable) {
    Invocation call = invocation({"1,30"});
    // This replaces the whole environment: XDG_STATE_HOME is gone and the relative HOME cannot
    // serve as a fallback.
    call.environment = {{"HOME", "relative"}};
    Outcome outcome = run_program(call);
    EXPECT_EQ(masked_error_address(outcome.output), report("Device unavailable"));
    EXPECT_EQ(outcome.status, 0);
}

// The fault cases run as nobody when the tests run as root, who would
// otherwise pass every permission check.
void give_to_nobody(const std::string& path) {
    if (geteuid() != 0) return;
    // With -h a symbolic link changes owner itself, so the link to /dev/full in the table below
    // does not pass the change on to the device.
    std::string command = "chown -R -h 65534:65534 '" + path + "'";
    ASSERT_EQ(system(command.c_str()), 0);
}

// One way to spoil the state path: arrange gets the state folder and the file's path and builds
// what stands there, and report is the whole expected output with the error address masked.
struct FaultCase {
    const char* name;
    void (*arrange)(const std::string& home, const std::string& file);
    std::vector<std::string> arguments;
    std::string report;
};

const FaultCase FAULTS[] = {
    {"unwritable folder",
     [](const std::string& home, const std::string&) {
         mkdir(home.c_str(), 0700);
         // Mode 0500 lets the program enter the folder but not create the file in it.
         mkdir((home + "/lapdozer").c_str(), 0500);
     },
     {"1,30"}, report("Permission denied")},
    {"unreadable file",
     [](const std::string& home, const std::string& file) {
         mkdir(home.c_str(), 0700);
         mkdir((home + "/lapdozer").c_str(), 0700);
         write_file(file, std::string(256, '\0'));
         chmod(file.c_str(), 0);
     },
     {}, "Delay time until standby, set at" + report("Permission denied")},
    {"read-only file",
     [](const std::string& home, const std::string& file) {
         mkdir(home.c_str(), 0700);
         mkdir((home + "/lapdozer").c_str(), 0700);
         write_file(file, std::string(256, '\0'));
         chmod(file.c_str(), 0400);
     },
     {"1,30"}, report("Permission denied")},
    {"folder in place of the file, set",
     [](const std::string& home, const std::string& file) {
         mkdir(home.c_str(), 0700);
         mkdir((home + "/lapdozer").c_str(), 0700);
         mkdir(file.c_str(), 0700);
     },
     {"1,30"}, report("Device I/O error")},
    {"folder in place of the file, report",
     [](const std::string& home, const std::string& file) {
         mkdir(home.c_str(), 0700);
         mkdir((home + "/lapdozer").c_str(), 0700);
         mkdir(file.c_str(), 0700);
     },
     {}, "Delay time until standby, set at" + report("Device I/O error")},
    {"file in place of the folder",
     [](const std::string& home, const std::string&) {
         mkdir(home.c_str(), 0700);
         write_file(home + "/lapdozer", "");
     },
     {"1,30"}, report("Device I/O error")},
    {"full disk",
     [](const std::string& home, const std::string& file) {
         mkdir(home.c_str(), 0700);
         mkdir((home + "/lapdozer").c_str(), 0700);
         if (symlink("/dev/full", file.c_str()) != 0) FAIL();
     },
     {"1,30"}, report("Device I/O error")},
};

TEST_F(Program, FailingStateFileIsAReportedDeviceError) {
    for (const FaultCase& fault : FAULTS) {
        TemporaryFolder own;
        std::string home = own.path() + "/state";
        fault.arrange(home, home + "/lapdozer/bios-data-area");
        // This comes after arrange, so that everything just made changes owner. Folders of mode
        // 0700 still owned by root would give "Permission denied" in the cases that expect "Device
        // I/O error".
        give_to_nobody(own.path());
        Invocation call;
        call.arguments = fault.arguments;
        call.environment = {{"XDG_STATE_HOME", home}};
        call.unprivileged = true;
        Outcome outcome = run_program(call);
        EXPECT_EQ(masked_error_address(outcome.output), fault.report) << fault.name;
        EXPECT_EQ(outcome.status, 0) << fault.name;
        if (fault.arguments.empty()) continue;
        struct stat status {};
        // lstat does not follow the link of the full disk case, so that case is skipped here;
        // reading /dev/full would yield zeros without end.
        if (lstat((home + "/lapdozer/bios-data-area").c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            chmod((home + "/lapdozer/bios-data-area").c_str(), 0600);
            EXPECT_EQ(read_file(home + "/lapdozer/bios-data-area"), std::string(256, '\0')) << fault.name;
        }
    }
}

TEST_F(Program, FailingStandardOutputEndsWithStatusOne) {
    const std::pair<OutputTo, const char*> cases[] = {
        {OutputTo::dev_full, "lapdozer: write error: No space left on device\n"},
        {OutputTo::closed_pipe, "lapdozer: write error: Broken pipe\n"},
        {OutputTo::closed, "lapdozer: write error: Bad file descriptor\n"},
    };
    for (auto [output_to, message] : cases) {
        // The last run of the previous round stored 1:30; without a new seed, a set that stored
        // nothing would pass.
        seed(patterned_image(3, 45));
        Outcome outcome = run({"h"}, output_to);
        EXPECT_EQ(outcome.status, 1) << message;
        EXPECT_EQ(outcome.errors, message);
        // 40000 ends in an error report, which alone would give status 0; that the report cannot
        // be written makes it 1.
        Outcome error = run({"40000"}, output_to);
        EXPECT_EQ(error.status, 1) << message;
        EXPECT_EQ(error.errors, message);
        Outcome set = run({"1,30"}, output_to);
        EXPECT_EQ(set.status, 1) << message;
        // The stored pair stands; nothing else of the image was touched.
        EXPECT_EQ(read_file(folder.state_file()), patterned_image(1, 30)) << message;
    }
}

TEST_F(Program, PipeAndNullDevice) {
    seed(patterned_image(3, 45));
    EXPECT_EQ(run({}, OutputTo::pipe).output, set_at(3, 45));
    Outcome quiet = run({"5,6"}, OutputTo::dev_null);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.errors, "");
    // The output of the set was discarded, so only this second run shows that 5:06 was stored.
    EXPECT_EQ(run({}).output, set_at(5, 6));
}

// The locale is the terminal's business: redirected, the box is the same
// code page 437 bytes in every locale.
TEST_F(Program, RedirectedHelpIsTheSameBytesInEveryLocale) {
    for (const char* locale : {"C", "C.UTF-8"}) {
        Invocation call = invocation({"h"});
        // LC_ALL overrides LANG and the other LC_ variables, so the surrounding locale has no say.
        call.environment["LC_ALL"] = locale;
        EXPECT_EQ(run_program(call).output, help_box::redirected_bytes()) << locale;
    }
}

TEST_F(Program, No87ValueComesFirst) {
    // Leading blanks are dropped and trailing ones kept; a value with nothing left prints no line
    // at all, not an empty one.
    const std::pair<const char*, std::string> cases[] = {
        {"  hello  ", "hello  \r\n"}, {"   ", ""}, {"", ""}};
    for (auto [value, first] : cases) {
        // The fraction is cut, not rounded: 1.9 hours is stored as 1.
        Invocation call = invocation({"1.9,0"});
        call.environment["NO87"] = value;
        EXPECT_EQ(run_program(call).output, first + reset_to(1, 0)) << value;
    }
    Invocation lower = invocation({});
    // Variable names are case-sensitive, so this one prints nothing. The 1:00 expected below was
    // stored by the runs of the loop.
    lower.environment["no87"] = "1";
    EXPECT_EQ(run_program(lower).output, set_at(1, 0));
}

// Sets of different pairs, with reports among them, never mix two pairs.
TEST_F(Program, ConcurrentRunsNeverMixTheirPairs) {
    // The seed also has minutes twice the hours, so a report that runs before any set still shows
    // a valid pair.
    seed(patterned_image(1, 2));
    std::vector<std::thread> runs;
    // Sized beforehand: each even index writes its own element (198 goes to 99), so the threads
    // need no lock.
    std::vector<Outcome> reports(100);
    for (int index = 0; index < 200; ++index) {
        runs.emplace_back([this, index, &reports] {
            // Hours run from 1 to 24 and start again: index 23 sets 24,48 and index 24 sets 1,2.
            // Doubled hours stay below 60 and give each hour just one valid partner, so 5 hours
            // with 14 minutes would betray a mix of 5,10 and 7,14.
            int hours = 1 + index % 24;
            run({std::to_string(hours) + "," + std::to_string(hours * 2)});
            if (index % 2 == 0) reports[static_cast<size_t>(index / 2)] = run({});
        });
    }
    for (std::thread& thread : runs) thread.join();
    std::set<std::string> valid;
    for (int hours = 1; hours <= 24; ++hours) valid.insert(set_at(hours, hours * 2));
    // Another thread may set its pair between this thread's set and its report, so any of the 24
    // pairs is accepted.
    for (const Outcome& report : reports) EXPECT_TRUE(valid.count(report.output)) << report.output;
    std::string image = read_file(folder.state_file());
    EXPECT_EQ(image[0xC8], image[0xC9] * 2);
}

}  // namespace
