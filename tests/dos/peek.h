// What a PEEK dump holds (see peek.cpp).
#pragma once

#include <cstdint>
#include <string>

struct PeekDump {
    std::string vectors;     // 1024 bytes, 4 a vector: offset, then segment
    std::string bios_data;   // 256 bytes, the timer count at 6Ch to 70h zeroed
    uint8_t break_checking = 0xFF;
    uint16_t segment = 0;
    std::string low_memory;  // 0000:0512 to 0000:0515
};

inline PeekDump peek_dump(const std::string& bytes) {
    PeekDump dump;
    if (bytes.size() != 1287) return dump;
    dump.vectors = bytes.substr(0, 1024);
    // The BIOS moves the timer count on by itself.
    dump.bios_data = bytes.substr(1024, 256).replace(0x6C, 5, 5, '\0');
    dump.break_checking = static_cast<uint8_t>(bytes[1280]);
    dump.segment = static_cast<uint16_t>(static_cast<uint8_t>(bytes[1281]) | static_cast<uint8_t>(bytes[1282]) << 8);
    dump.low_memory = bytes.substr(1283, 4);
    return dump;
}
