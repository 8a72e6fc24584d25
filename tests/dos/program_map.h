// Where LAPDOZER.COM's link map puts the command logic, and the address that
// a run-time error report names, to tell that a report points into it.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "tests/host/program_runner.h"

// The start and the size of run_command in the link map; 0 and 0 when the
// map doesn't name it.
inline std::pair<unsigned long, unsigned long> run_command_extent() {
    const std::string section = ".text._Z11run_commandv";
    std::string map = read_file(LAPDOZER_MAP);
    size_t at = map.find(section);
    if (at == std::string::npos) return {0, 0};
    size_t length = 0;
    unsigned long address = std::stoul(map.substr(at + section.size()), &length, 16);
    unsigned long size = std::stoul(map.substr(at + section.size() + length), nullptr, 16);
    return {address, size};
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
