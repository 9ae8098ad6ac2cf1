#include "support/JSONWriter.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

TEST(JSONWriter, EscapesStringsAsNlohmannDumpsThem)
{
    std::string everyControl;
    for (char c = 0; c < 0x20; ++c)
        everyControl += c;
    const std::string cases[] = {
        "",
        "plain / slash",
        "quote \" and backslash \\",
        everyControl,
        "del \x7f stays",
        "caf\xc3\xa9 \xe2\x98\x80\xef\xb8\x8f",
        "\"at both ends\\",
    };
    for (const std::string& text : cases) {
        JSONWriter writer;
        writer.string(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
        EXPECT_EQ(writer.take().toStdString(), nlohmann::json(text).dump()) << text;
    }
    JSONWriter fromQString;
    fromQString.string(QStringLiteral("\u00e9\n"));
    EXPECT_EQ(fromQString.take(), QByteArray("\"\xc3\xa9\\n\""));
}

TEST(JSONWriter, SeparatesMembersAndElements)
{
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
