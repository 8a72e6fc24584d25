#include "runtime/frame/message_table.h"

namespace {

// Each entry is its identifier, low byte first, then its text and a NUL; the
// identifier 0xFFFF ends the list. One literal is plain data in the program
// image of every build.
const uint8_t TABLE[] =
    "\x05\x10" "Illegal function call\0"
    "\x06\x10" "Overflow\0"
    "\x0B\x10" "Division by zero\0"
    "\x0D\x10" "Type mismatch\0"
    "\x0E\x10" "Out of string space\0"
    "\x18\x10" "Device timeout\0"
    "\x19\x10" "Device fault\0"
    "\x1B\x10" "Out of paper\0"
    "\x39\x10" "Device I/O error\0"
    "\x44\x10" "Device unavailable\0"
    "\x46\x10" "Permission denied\0"
    "\x47\x10" "Disk not ready\0"
    "\x48\x10" "Disk-media error\0"
    "\xFF\x10" "Unprintable error\0"               // UNPRINTABLE_ERROR
    "\x00\x98" "Requires DOS 2.10 or later\0"      // ERROR_REQUIRES_DOS_2_10
    "\x07\x80" "Hit any key to return to system\0" // MESSAGE_KEY_PROMPT
    "\x08\x80" " in \0"                            // MESSAGE_IN
    "\x0B\x80" "module \0"                         // MESSAGE_MODULE
    "\x0C\x80" " at address \0"                    // MESSAGE_AT_ADDRESS
    "\xFF\xFF";                                     // MESSAGE_TABLE_END

}  // namespace

LAPDOZER_CONSTINIT const uint8_t* const MESSAGE_TABLE = TABLE;

StringValue message_text(uint16_t identifier, bool& found) {
    const uint8_t* entry = MESSAGE_TABLE;
    for (;;) {
        uint16_t entry_identifier = static_cast<uint16_t>(entry[0] | static_cast<uint16_t>(entry[1]) << 8);
        if (entry_identifier == MESSAGE_TABLE_END) break;
        const uint8_t* text = entry + 2;
        entry = text;
        while (*entry++ != 0) {}
        if (entry_identifier == identifier) {
            found = true;
            return string_value(text, static_cast<uint16_t>(entry - 1 - text));
        }
    }
    found = false;
    return empty_string();
}

StringValue error_text(ErrorCode code) {
    bool found = false;
    StringValue text = message_text(message_identifier(code), found);
    if (!found) text = message_text(UNPRINTABLE_ERROR, found);
    return text;
}
