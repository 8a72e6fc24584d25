// One DOSBox session without a screen or sound: programs copied to drive C:,
// the lines of a batch file run in order, then the files they wrote.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/host/program_runner.h"

// The arithmetic that LAPDOZER.COM chooses in a session. DOSBox's machine has
// a coprocessor, so the program takes coprocessor arithmetic unless NO87 is
// set; the session sets it empty, which chooses software arithmetic without
// a line of output.
enum class Arithmetic { coprocessor, software };
const Arithmetic BOTH_ARITHMETICS[] = {Arithmetic::coprocessor, Arithmetic::software};
std::string arithmetic_name(Arithmetic arithmetic);
// For the names of parameterised tests.
inline void PrintTo(Arithmetic arithmetic, std::ostream* stream) { *stream << arithmetic_name(arithmetic); }

class DosboxSession {
public:
    // machine: a DOSBox machine type (svga_s3, vgaonly, ega, cga, hercules).
    explicit DosboxSession(Arithmetic arithmetic = Arithmetic::coprocessor, std::string machine = "svga_s3");

    // Copies a file to C:\, under its own name.
    void add_program(const std::string& host_path);
    // A line of the batch file, run as it stands.
    void add_line(const std::string& line);
    // A program run with its standard output redirected to a file; % in the
    // tail is doubled, as a batch file needs.
    void add_run(const std::string& program, const std::string& tail, const std::string& output);

    // A floppy image of these bytes, mounted as the drive given before the
    // batch runs.
    void add_floppy(char drive, const std::string& image);

    // Runs the session; false, with the log kept, when DOSBox did not run the
    // whole batch within the time limit or its coprocessor is not exact.
    bool run();
    std::string file(const std::string& dos_name) const;
    const std::string& log() const { return log_; }

private:
    std::string machine_;
    TemporaryFolder folder_;
    std::vector<std::string> lines_;
    std::string mounts_;
    std::string log_;
};
