// The edges of LAPDOZER.COM's memory block, run on bochs's loader and under a
// real DOS alike: the block as the system gives it (all the memory there
// is); one too small for the stack, where the run ends at once, writing and
// changing nothing; one that ends just above the stack, where the string
// area is what is left there and a long argument runs out of it; and a few
// bytes more, which hold it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/dos/program_map.h"

struct MemoryBlockCase {
    uint16_t paragraphs;  // 0: the block as the system gives it
    std::string tail;
    std::string output;  // with the error's address masked
    std::string bios;    // the hours and minutes bytes after the run
};

// The cases for the program's map; none when the map doesn't name the top
// of its stack. The block's last word holds the zero that the system
// pushes, so that the program's memory ends below it.
inline std::vector<MemoryBlockCase> memory_block_cases() {
    const unsigned long stack_top = memory_reach();
    if (stack_top == 0) return {};
    const auto just_enough = static_cast<uint16_t>((stack_top + 2 + 15) / 16);
    const std::string long_minutes = "1," + std::string(20, '0') + "30";
    const std::string reset = "Delay time until standby, reset to 1 hour(s), 30 minute(s).\r\n";
    const std::string out_of_space = "\r\nOut of string space in module LAPDOZER at address SSSS:OOOO\r\n";
    return {
        {0, long_minutes, reset, "01 1E"},
        {static_cast<uint16_t>(just_enough - 1), "1,30", "", "02 0F"},
        {just_enough, long_minutes, out_of_space, "02 0F"},
        {static_cast<uint16_t>(just_enough + 2), long_minutes, reset, "01 1E"},
    };
}
