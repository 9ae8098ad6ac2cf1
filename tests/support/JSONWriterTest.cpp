/*
 * Checks the writer's string escaping against nlohmann's dump() of the same text, and its commas
 * and nesting against a fixed result.
 */
#include "support/JSONWriter.h"
#include "support/CaseName.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

using test::PrintTo;

// Gives the 32 characters from 0x00 to 0x1f, the range JSON requires to be escaped inside strings.
std::string everyControlCharacter()
{
    std::string text;
    for (char c = 0; c < 0x20; ++c)
        text += c;
    return text;
}

struct EscapeCase {
    const char* name;
    std::string text;
};

class JSONWriterEscapes : public ::testing::TestWithParam<EscapeCase> { };

TEST_P(JSONWriterEscapes, StringsAsNlohmannDumpsThem)
{
    const std::string& text = GetParam().text;
    JSONWriter writer;
    // The length is passed along, so the zero byte in the control character row does not end the
    // text early.
    writer.string(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    EXPECT_EQ(writer.take().toStdString(), nlohmann::json(text).dump());
}

// The text beyond ASCII is spelled as UTF-8 bytes, which dump() leaves unescaped by default, so
// the writer must do the same.
INSTANTIATE_TEST_SUITE_P(Strings, JSONWriterEscapes,
    ::testing::Values(EscapeCase {"empty", ""}, EscapeCase {"slash", "plain / slash"},
        EscapeCase {"quoteAndBackslash", "quote \" and backslash \\"},
        EscapeCase {"everyControlCharacter", everyControlCharacter()}, EscapeCase {"delete", "del \x7f stays"},
        EscapeCase {"beyondASCII", "caf\xc3\xa9 \xe2\x98\x80\xef\xb8\x8f"},
        EscapeCase {"escapesAtBothEnds", "\"at both ends\\"}),
    test::CaseName());

TEST(JSONWriter, WritesAQStringAsUTF8)
{
    JSONWriter fromQString;
    // The accented letter must become the two bytes C3 A9, and the line feed a backslash and an n.
    fromQString.string(QStringLiteral("\u00e9\n"));
    EXPECT_EQ(fromQString.take(), QByteArray("\"\xc3\xa9\\n\""));
}

TEST(JSONWriter, SeparatesMembersAndElements)
{
    // Nesting tests the commas: none before a first entry or after a key, but one before "d",
    // where the writer has just closed an array and must still know that the outer object has a
    // member.
    JSONWriter writer;
    writer.beginObject();
    writer.key("a");
    writer.beginArray();
    writer.boolean(true);
    writer.beginObject();
    writer.key("b");
    writer.string(QByteArrayView("c"));
    writer.endObject();
    writer.beginArray();
    writer.endArray();
    writer.endArray();
    writer.key("d");
    writer.boolean(false);
    writer.key("e");
    writer.beginObject();
    writer.endObject();
    writer.endObject();
    EXPECT_EQ(writer.take(), QByteArray(R"({"a":[true,{"b":"c"},[]],"d":false,"e":{}})"));
}

} // namespace
} // namespace tarnwick
