/*
 * Looks up texts in the message table and maps critical errors to run-time error codes, without
 * running the program. Texts come back as a pointer and a length, which the tests turn into
 * strings before comparing.
 */
#include <string>

#include <gtest/gtest.h>

#include "runtime/frame/handlers.h"
#include "runtime/frame/message_table.h"
#include "tests/unit/message_cases.h"

namespace {

std::string text_of(ErrorCode code) {
    StringValue text = error_text(code);
    return {reinterpret_cast<const char*>(text.bytes), text.length};
}

TEST(MessageTable, ErrorTexts) {
    for (auto [code, text] : MESSAGE_CASES) EXPECT_EQ(text_of(code), text) << code;
    EXPECT_EQ(text_of(0x9800), "Requires DOS 2.10 or later");
    EXPECT_EQ(text_of(0x9801), "Unprintable error");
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
    // Starts as true, so the false must come from the lookup; the loop above starts from false for
    // the same reason.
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
    // Code 02h shows how the other fields count: a disk gives 71, a device with attribute 0 gives
    // 24, and a device with attribute 80h gives 71 again.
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
