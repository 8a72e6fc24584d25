// What the project's small DOS test tools share: the words of the command
// tail, and output to a file of their own.
#pragma once

#include <cstdint>

#include "platform/dos/system_calls.h"

namespace tool {

// The blank-delimited words of the command tail, one after another, each
// ended by NUL in place; nullptr after the last.
class Words {
public:
    char* next() {
        while (*at_ == ' ' || *at_ == '\t') ++at_;
        if (*at_ == '\r' || *at_ == 0) return nullptr;
        char* word = at_;
        while (*at_ != ' ' && *at_ != '\t' && *at_ != '\r' && *at_ != 0) ++at_;
        if (*at_ == '\r')
            *at_ = 0;  // the next call finds the end here
        else if (*at_ != 0)
            *at_++ = 0;
        return word;
    }

private:
    char* at_ = reinterpret_cast<char*>(0x81);
};

inline char* first_word() { return Words().next(); }

inline bool same(const char* left, const char* right) {
    while (*left != 0 && *left == *right) ++left, ++right;
    return *left == *right;
}

inline uint16_t number(const char* text) {
    uint16_t value = 0;
    if (text == nullptr) return value;
    while (*text >= '0' && *text <= '9') value = static_cast<uint16_t>(value * 10 + (*text++ - '0'));
    return value;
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
