// What the tests of the built program share: its result lines, a patterned
// image of the BIOS data area, and a fixture that gives every test its own
// state folder.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/host/program_runner.h"

inline std::string reset_to(int hours, int minutes) {
    return "Delay time until standby, reset to " + std::to_string(hours) + " hour(s), " +
           std::to_string(minutes) + " minute(s).\r\n";
}

inline std::string set_at(int hours, int minutes) {
    return "Delay time until standby, set at " + std::to_string(hours) + " hour(s), " +
           std::to_string(minutes) + " minute(s).\r\n";
}

// A run-time error report, its address masked.
inline std::string report(const std::string& text) {
    return "\r\n" + text + " in module LAPDOZER at address SSSS:OOOO\r\n";
}

// A 256-byte image that holds every byte value once, each distinct from its
// neighbours, so that a stray write shows.
inline std::string patterned_image(int hours, int minutes) {
    std::string image;
    for (int offset = 0; offset < 256; ++offset) image += static_cast<char>(offset ^ 0x5A);
    image[0xC9] = static_cast<char>(hours);
    image[0xC8] = static_cast<char>(minutes);
    return image;
}

class ProgramFixture : public testing::Test {
protected:
    TemporaryFolder folder;
    std::string state_home() const { return folder.path() + "/state"; }

    Invocation invocation(std::vector<std::string> arguments) const {
        Invocation call;
        call.arguments = std::move(arguments);
        call.environment = {{"XDG_STATE_HOME", state_home()}, {"HOME", folder.path() + "/home"}};
        return call;
    }
    Outcome run(std::vector<std::string> arguments, OutputTo output_to = OutputTo::file) const {
        Invocation call = invocation(std::move(arguments));
        call.output_to = output_to;
        return run_program(call);
    }
    void make_state_folders() const {
        mkdir(state_home().c_str(), 0700);
        mkdir((state_home() + "/lapdozer").c_str(), 0700);
    }
    void seed(const std::string& image) const {
        make_state_folders();
        write_file(folder.state_file(), image);
    }
};
