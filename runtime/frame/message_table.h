// The texts of the run time, looked up by identifier.
#pragma once

#include "platform/compiler.h"

#include "runtime/run_time_error.h"
#include "runtime/string_area.h"

const uint16_t UNPRINTABLE_ERROR = 0x10FF;
const uint16_t MESSAGE_KEY_PROMPT = 0x8007;
const uint16_t MESSAGE_IN = 0x8008;
const uint16_t MESSAGE_MODULE = 0x800B;
const uint16_t MESSAGE_AT_ADDRESS = 0x800C;
const uint16_t MESSAGE_TABLE_END = 0xFFFF;

// The entries: a 16-bit identifier (low byte first), the text, a NUL; the
// list is ended by the identifier 0xFFFF.
extern const uint8_t* const MESSAGE_TABLE;

// The text of the first entry with this identifier; found is false when
// there is none.
StringValue message_text(uint16_t identifier, bool& found);

// The identifier of an error's text: 0x1000 plus the number for class 0x00,
// the code itself for any other class.
inline uint16_t message_identifier(ErrorCode code) {
    return (code >> 8) == 0 ? static_cast<uint16_t>(0x1000 + code) : code;
}

// The text reported for an error: its own, else "Unprintable error".
StringValue error_text(ErrorCode code);
