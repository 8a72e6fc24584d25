#include <string>

#include <gtest/gtest.h>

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

}  // namespace
