// String values and the run time's own string area.
#pragma once

#include <cstddef>
#include <cstdint>

// A counted string of 8-bit bytes; may be empty. The bytes are either a
// literal of the program or lie in the string area.
struct StringValue {
    const uint8_t* bytes = nullptr;
    uint16_t length = 0;

    constexpr uint8_t operator[](uint16_t index) const { return bytes[index]; }
};

template <size_t N>
inline StringValue literal(const char (&text)[N]) {
    static_assert(N - 1 <= 0xFFFF);
    return {reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(N - 1)};
}

bool equal_strings(StringValue left, StringValue right);

// Empties the area; every string made in it before is gone.
void prepare_string_area();

// A new string of count bytes, each the byte given. Error 14 when the area
// has no room for it.
StringValue make_string(uint16_t count, uint8_t byte);

// Appends one byte, in place when the string is the newest in the area, else
// by moving it to the top first. Error 14 when the area is full.
void append_byte(StringValue& string, uint8_t byte);
