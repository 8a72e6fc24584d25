// One run of a .COM program on bochs, headless, booted from a floppy image
// that holds the loader of this folder, the run's command tail and
// environment, and the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The segment of the program segment prefix, where the loader puts the
// program; a .COM program's code runs there too.
inline constexpr const char* PROGRAM_SEGMENT = "1000";

struct BochsRun {
    std::string program;                   // the .COM file
    std::string tail;                      // what follows the program's name on the command line
    std::vector<std::string> environment;  // NAME=value entries, in order
    bool foreign_nmis = false;             // an NMI at each timer tick while the program has its own handler
    bool coprocessor = true;               // the equipment word's coprocessor bit
    bool console = false;                  // standard output on the screen, not COM1
    bool output_full = false;              // standard output a file on a full disk
    bool tail_unended = false;             // the tail fills the prefix's 127 bytes, with no CR
    uint16_t block_paragraphs = 0;         // the program's memory block, below 1000h; 0: all there is
    uint8_t hours = 2;                     // the BIOS bytes 0040:00C9 and 0040:00C8 at the start
    uint8_t minutes = 15;
};

struct BochsOutcome {
    bool stopped = false;  // the machine stopped on its own within the time limit
    std::string output;    // the program's standard output, byte for byte
    std::string error_output;  // and its standard error
    std::string report;    // the loader's report of the run
    std::string log;       // what bochs said
};

BochsOutcome run_on_bochs(const BochsRun& run);

// Runs bochs headless in the folder on the configuration named there, under
// a time limit that only ends a machine that hangs, its own output in
// bochs.out there; gives its exit code, 128 + the signal's number when a
// signal ended it.
int run_bochs(const std::string& folder, const std::string& configuration);

// Whether the exit code is that of a bochs that ended by itself, not by the
// time limit, and that could be run.
bool ended_by_itself(int code);

// One line of the loader's report without its keyword ("" when it has none):
// report_field(report, "bios") gives "01 1E". A report without the line, cut
// short say, gives MISSING_FIELD, which no expected value equals.
extern const char* const MISSING_FIELD;
std::string report_field(const std::string& report, const std::string& keyword);
