// String values and the run time's own string area, which the command logic
// and every part of the run time take; the frame prepares the area at
// start-up and after an error.
#pragma once

#include "platform/compiler.h"

// A counted string of 8-bit bytes; may be empty. The bytes are either a
// literal of the program or lie in the string area.
struct StringValue {
    const uint8_t* bytes;
    uint16_t length;

    uint8_t operator[](uint16_t index) const { return bytes[index]; }
};

inline StringValue string_value(const uint8_t* bytes, uint16_t length) {
    StringValue string = {bytes, length};
    return string;
}

// The empty string. Open Watcom's StringValue() leaves both members as the
// stack held them, so the empty string is made here.
inline StringValue empty_string() { return string_value(nullptr, 0); }

// A string literal of the program, without its NUL. The text's size is
// taken from its array type, as Open Watcom deduces no array bound.
template <typename Text>
inline StringValue literal(const Text& text) {
    return string_value(reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(sizeof text - 1));
}

// Takes the area where the platform's memory set-up puts it, empty; every
// string made in it before is gone.
void prepare_string_area();

// A new string of count bytes, each the byte given. Error 14 when the area
// has no room for it.
StringValue make_string(uint16_t count, uint8_t byte);

// Appends one byte, in place when the string is the newest in the area, else
// by moving it to the top first. Error 14 when the area is full.
void LAPDOZER_FRAMED append_byte(StringValue& string, uint8_t byte);
