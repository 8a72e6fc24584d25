// Where LAPDOZER.COM's link map puts the command logic, and the address that
// a run-time error report names, to tell that a report points into it.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/program_runner.h"

// The code addresses that wlink's map lists, lines such as
// "0000:0ad5      void __near run_command()", with the name of each.
inline std::vector<std::pair<unsigned long, std::string>> map_symbols() {
    std::vector<std::pair<unsigned long, std::string>> symbols;
    std::istringstream map(read_file(LAPDOZER_MAP));
    for (std::string line; std::getline(map, line);) {
        if (line.size() < 16 || line.compare(0, 5, "0000:") != 0) continue;
        symbols.emplace_back(std::stoul(line.substr(5, 4), nullptr, 16), line.substr(15));
    }
    return symbols;
}

// The start and the size of run_command: up to the next symbol of the map;
// 0 and 0 when the map doesn't name it.
inline std::pair<unsigned long, unsigned long> run_command_extent() {
    auto symbols = map_symbols();
    unsigned long start = 0;
    for (const auto& [address, name] : symbols)
        if (name.find(" run_command(") != std::string::npos) start = address;
    if (start == 0) return {0, 0};
    unsigned long end = ~0ul;
    for (const auto& [address, name] : symbols)
        if (address > start && address < end) end = address;
    return {start, end - start};
}

// The most that the program's variables and stack reach: the top of its
// stack in the map; 0 when the map doesn't name it.
inline unsigned long memory_reach() {
    for (const auto& [address, name] : map_symbols())
        if (name == "_program_stack_top") return address;
    return 0;
}

// The segment and offset of the report of the error with this message, or
// nothing when the output is not exactly that report.
inline std::optional<std::pair<unsigned long, unsigned long>> error_address(const std::string& output,
                                                                           const std::string& message) {
    const std::string opening = "\r\n" + message + " in module LAPDOZER at address ";
    const std::string hex = "0123456789ABCDEF";
    if (output.size() != opening.size() + 11 || output.compare(0, opening.size(), opening) != 0 ||
        output.compare(output.size() - 2, 2, "\r\n") != 0)
        return std::nullopt;
    std::string address = output.substr(opening.size(), 9);
    if (address.find_first_not_of(hex + ":") != std::string::npos || address[4] != ':') return std::nullopt;
    return std::pair{std::stoul(address.substr(0, 4), nullptr, 16), std::stoul(address.substr(5), nullptr, 16)};
}
