#include "runtime/frame/message_table.h"

namespace {

struct Entry {
    uint16_t identifier;
    const char* text;
};

constexpr Entry ENTRIES[] = {
    {0x1005, "Illegal function call"},
    {0x1006, "Overflow"},
    {0x100B, "Division by zero"},
    {0x100D, "Type mismatch"},
    {0x100E, "Out of string space"},
    {0x1018, "Device timeout"},
    {0x1019, "Device fault"},
    {0x101B, "Out of paper"},
    {0x1039, "Device I/O error"},
    {0x1044, "Device unavailable"},
    {0x1046, "Permission denied"},
    {0x1047, "Disk not ready"},
    {0x1048, "Disk-media error"},
    {UNPRINTABLE_ERROR, "Unprintable error"},
    {ERROR_REQUIRES_DOS_2_10, "Requires DOS 2.10 or later"},
    {MESSAGE_KEY_PROMPT, "Hit any key to return to system"},
    {MESSAGE_IN, " in "},
    {MESSAGE_MODULE, "module "},
    {MESSAGE_AT_ADDRESS, " at address "},
};

constexpr unsigned table_size() {
    unsigned size = 2;
    for (const Entry& entry : ENTRIES) {
        size += 3;
        for (const char* text = entry.text; *text != 0; ++text) ++size;
    }
    return size;
}

struct TableBytes {
    uint8_t bytes[table_size()];
};

// The table is laid out at compile time, so that it is plain data in the
// program image of every build.
constexpr TableBytes build_table() {
    TableBytes table{};
    unsigned at = 0;
    auto put_identifier = [&](uint16_t identifier) {
        table.bytes[at++] = static_cast<uint8_t>(identifier & 0xFF);
        table.bytes[at++] = static_cast<uint8_t>(identifier >> 8);
    };
    for (const Entry& entry : ENTRIES) {
        put_identifier(entry.identifier);
        for (const char* text = entry.text; *text != 0; ++text)
            table.bytes[at++] = static_cast<uint8_t>(*text);
        table.bytes[at++] = 0;
    }
    put_identifier(MESSAGE_TABLE_END);
    return table;
}

constexpr TableBytes TABLE = build_table();

}  // namespace

constinit const uint8_t* const MESSAGE_TABLE = TABLE.bytes;

StringValue message_text(uint16_t identifier, bool& found) {
    const uint8_t* entry = MESSAGE_TABLE;
    for (;;) {
        uint16_t entry_identifier = static_cast<uint16_t>(entry[0] | entry[1] << 8);
        if (entry_identifier == MESSAGE_TABLE_END) break;
        const uint8_t* text = entry + 2;
        entry = text;
        while (*entry++ != 0) {}
        if (entry_identifier == identifier) {
            found = true;
            return {text, static_cast<uint16_t>(entry - 1 - text)};
        }
    }
    found = false;
    return {};
}

uint16_t message_identifier(ErrorCode code) {
    return (code >> 8) == 0 ? static_cast<uint16_t>(0x1000 + code) : code;
}

StringValue error_text(ErrorCode code) {
    bool found = false;
    StringValue text = message_text(message_identifier(code), found);
    if (!found) text = message_text(UNPRINTABLE_ERROR, found);
    return text;
}
