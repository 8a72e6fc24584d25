#include <string>

#include <gtest/gtest.h>

#include "runtime/frame/handlers.h"
#include "runtime/frame/message_table.h"

namespace {

std::string text_of(ErrorCode code) {
    StringValue text = error_text(code);
    return {reinterpret_cast<const char*>(text.bytes), text.length};
}

TEST(MessageTable, ErrorTexts) {
    const std::pair<ErrorCode, const char*> cases[] = {
        {5, "Illegal function call"}, {6, "Overflow"},           {11, "Division by zero"},
        {13, "Type mismatch"},        {14, "Out of string space"}, {24, "Device timeout"},
        {25, "Device fault"},         {27, "Out of paper"},      {57, "Device I/O error"},
        {68, "Device unavailable"},   {70, "Permission denied"}, {71, "Disk not ready"},
        {72, "Disk-media error"},     {1, "Unprintable error"},  {255, "Unprintable error"},
        {0x9800, "Requires DOS 2.10 or later"}, {0x9801, "Unprintable error"},
    };
    for (auto [code, text] : cases) EXPECT_EQ(text_of(code), text) << code;
}

TEST(MessageTable, ReportPieces) {
    const std::pair<uint16_t, const char*> cases[] = {
        {0x8007, "Hit any key to return to system"}, {0x8008, " in "},
        {0x800B, "module "},                         {0x800C, " at address "},
    };
    for (auto [identifier, text] : cases) {
        bool found = false;
        StringValue value = message_text(identifier, found);
        EXPECT_TRUE(found);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(value.bytes), value.length), text);
    }
    bool found = true;
    message_text(0x8001, found);
    EXPECT_FALSE(found);
}

TEST(CriticalError, Table) {
    struct Case {
        uint8_t code;
        bool disk;
        uint16_t attribute;
        ErrorCode error;
    };
    const Case cases[] = {
        {0x00, true, 0, 70},  {0x00, false, 0, 70}, {0x01, true, 0, 68},   {0x01, false, 0, 68},
        {0x02, true, 0, 71},  {0x02, false, 0, 24}, {0x02, false, 0x80, 71}, {0x07, true, 0, 72},
        {0x07, false, 0, 57}, {0x09, false, 0, 27}, {0x0A, true, 0, 25},   {0x0C, true, 0, 57},
        {0x03, false, 0, 57},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(critical_error_code({entry.code, entry.disk, entry.attribute}), entry.error)
            << int(entry.code);
}

}  // namespace
