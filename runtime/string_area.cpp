/*
 * Hands out string bytes from one memory area by advancing a single mark; no string is freed
 * alone, so only prepare_string_area, which must run first, reclaims space.
 */
#include "runtime/string_area.h"

#include "platform/memory.h"
#include "runtime/run_time_error.h"

namespace {

platform::MemoryArea area;
uint16_t used;

inline uint8_t* top() { return area.start + used; }

// Reserves count more bytes at the top of the area.
uint8_t* reserve(uint16_t count) {
    // Subtracting cannot wrap, as used never passes area.size; used + count could exceed 16 bits.
    if (count > area.size - used) raise_error(ERROR_OUT_OF_STRING_SPACE);
    uint8_t* start = top();
    used = static_cast<uint16_t>(used + count);
    return start;
}

}  // namespace

void prepare_string_area() {
    area = platform::string_area_memory();
    used = 0;
}

StringValue make_string(uint16_t count, uint8_t byte) {
    uint8_t* bytes = reserve(count);
    for (uint8_t* to = bytes; to != bytes + count; ++to) *to = byte;
    return string_value(bytes, count);
}

void append_byte(StringValue& string, uint8_t byte) {
    // One more byte would wrap the length to 0.
    if (string.length == 0xFFFF) raise_error(ERROR_OUT_OF_STRING_SPACE);
    // An empty string may have null bytes, so it starts at the top. A 3-byte string lying lower
    // takes 4 new bytes; its old 3 stay occupied.
    if (string.length == 0 || string.bytes + string.length != top()) {
        uint8_t* moved = reserve(string.length);
        const uint8_t* from = string.bytes;
        for (uint8_t* to = moved; to != moved + string.length; ++to) *to = *from++;
        string.bytes = moved;
    }
    *reserve(1) = byte;
    ++string.length;
}
