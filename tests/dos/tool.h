// What the project's small DOS test tools share: the first word of the
// command tail, and output to a file of their own.
#pragma once

#include <cstdint>

#include "platform/dos/system_calls.h"

namespace tool {

// The first blank-delimited word of the command tail, ended by NUL in place.
inline char* first_word() {
    auto* at = reinterpret_cast<char*>(0x81);
    while (*at == ' ' || *at == '\t') ++at;
    char* word = at;
    while (*at != ' ' && *at != '\t' && *at != '\r') ++at;
    *at = 0;
    return word;
}

// Function 3Ch, then 40h and 3Eh: the file holds exactly the bytes given.
inline void write_file(const char* name, const void* bytes, uint16_t count) {
    uint16_t handle = 0x3C00;
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(handle), "=@ccc"(failed)
                 : "c"(uint16_t{0}), "d"(dos::near_offset(name))
                 : "memory");
    if (failed) dos::terminate(1);
    dos::write_handle(handle, static_cast<const uint8_t*>(bytes), count);
    uint16_t ax = 0x3E00;
    asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc");
}

}  // namespace tool
