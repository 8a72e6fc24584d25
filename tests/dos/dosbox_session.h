// One DOSBox session without a screen or sound: programs copied to drive C:,
// the lines of a batch file run in order, then the files they wrote.
#pragma once

#include <string>
#include <vector>

#include "tests/host/program_runner.h"

class DosboxSession {
public:
    // machine: a DOSBox machine type (svga_s3, vgaonly, ega, cga, hercules).
    explicit DosboxSession(std::string machine = "svga_s3");

    // Copies a file to C:\, under its own name.
    void add_program(const std::string& host_path);
    // A line of the batch file, run as it stands.
    void add_line(const std::string& line);
    // A program run with its standard output redirected to a file; % in the
    // tail is doubled, as a batch file needs.
    void add_run(const std::string& program, const std::string& tail, const std::string& output);

    // Runs the session; false, with the log kept, when DOSBox did not run the
    // whole batch within the time limit.
    bool run();
    std::string file(const std::string& dos_name) const;
    const std::string& log() const { return log_; }

private:
    std::string machine_;
    TemporaryFolder folder_;
    std::vector<std::string> lines_;
    std::string log_;
};
