#include "model/AttachmentMIMEType.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
namespace Types = AttachmentMIMEType;

TEST(AttachmentMIMEType, TableSizesAndGroups)
{
    EXPECT_EQ(Types::imageExtensions().size(), 5);
    EXPECT_EQ(Types::documentExtensions().size(), 7);
    EXPECT_EQ(Types::presentationExtensions().size(), 8);
    EXPECT_EQ(Types::spreadsheetExtensions().size(), 11);
    EXPECT_EQ(Types::textFileExtensions().size(), 87);
    EXPECT_EQ(Types::supportedInputFileExtensions().size(), 113);

    const std::vector<const QSet<QString>*> groups {&Types::imageExtensions(), &Types::documentExtensions(),
        &Types::presentationExtensions(), &Types::spreadsheetExtensions(), &Types::textFileExtensions()};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        for (std::size_t j = i + 1; j < groups.size(); ++j)
            EXPECT_FALSE(groups[i]->intersects(*groups[j])) << "groups " << i << " and " << j;
    }

    EXPECT_TRUE(Types::imageExtensions().contains(u"jpg"_s));
    EXPECT_FALSE(Types::supportedInputFileExtensions().contains(u"jpg"_s));
    EXPECT_TRUE(Types::spreadsheetExtensions().contains(u"csv"_s));
    EXPECT_FALSE(Types::textFileExtensions().contains(u"csv"_s));
    EXPECT_FALSE(Types::textFileExtensions().contains(u"TXT"_s)) << "lookups are case-sensitive";
}

TEST(AttachmentMIMEType, PathExtension)
{
    const std::vector<std::pair<QString, QString>> cases {
        {u"photo.png"_s, u"png"_s},
        {u"Report.PDF"_s, u"PDF"_s},
        {u"archive.tar.gz"_s, u"gz"_s},
        {u".hidden.txt"_s, u"txt"_s},
        {u"dir.d/notes.md"_s, u"md"_s},
        {u"a..b"_s, u"b"_s},
        {u".bashrc"_s, QString()},
        {u"file."_s, QString()},
        {u"Makefile"_s, QString()},
        {u"dir.d/Makefile"_s, QString()},
        {u"dir/.profile"_s, QString()},
        {u".."_s, QString()},
        {QString(), QString()},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(Types::pathExtension(name), expected);
    }
}

TEST(AttachmentMIMEType, ExtensionRuleOverAPlatformRegistry)
{
    const auto registry = [](const QString& extension) -> QString {
        if (extension == u"pdf")
            return u"application/x-platform-pdf"_s;
        if (extension == u"md")
            return u"application/octet-stream"_s;
        return {};
    };
    const std::vector<std::pair<QString, QString>> cases {
        {u"pdf"_s, u"application/x-platform-pdf"_s},
        {u"md"_s, u"text/markdown"_s}, // octet-stream from the platform counts as no answer
        {u"docx"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s},
        {u"swift"_s, u"text/x-swift"_s},
        {u"astro"_s, u"text/plain"_s},
        {u"zig"_s, u"application/octet-stream"_s},
        {QString(), u"application/octet-stream"_s},
    };
    for (const auto& [extension, expected] : cases) {
        SCOPED_TRACE(extension.toStdString());
        EXPECT_EQ(Types::mimeTypeForExtension(extension, registry), expected);
    }
}

TEST(AttachmentMIMEType, PlatformRegistry)
{
    EXPECT_EQ(Types::platformMIMEType(u"png"_s), u"image/png"_s);
    EXPECT_EQ(Types::platformMIMEType(u"pdf"_s), u"application/pdf"_s);
    EXPECT_EQ(Types::platformMIMEType(u"tarnwick-unknown"_s), u"application/octet-stream"_s);
    EXPECT_EQ(Types::platformMIMEType(QString()), QString());
}

TEST(AttachmentMIMEType, Normalization)
{
    const QString octetStream = u"application/octet-stream"_s;
    EXPECT_EQ(Types::normalized(u"photo.gif"_s, u"image/png"_s), u"image/png"_s);
    EXPECT_EQ(Types::normalized(u"notes.txt"_s, u"Application/Octet-Stream"_s), u"Application/Octet-Stream"_s)
        << "only the exact text counts as unknown";
    EXPECT_EQ(Types::normalized(u"Report.PDF"_s, octetStream), u"application/pdf"_s);
    EXPECT_EQ(Types::normalized(u"config.json5"_s, octetStream), u"application/json5"_s);
    EXPECT_EQ(Types::normalized(u"layout.astro"_s, octetStream), u"text/plain"_s);
    EXPECT_EQ(Types::normalized(u"blob.tarnwick-unknown"_s, octetStream), octetStream);
    EXPECT_EQ(Types::normalized(u"Makefile"_s, octetStream), octetStream);
    EXPECT_EQ(Types::normalized(u".bashrc"_s, octetStream), octetStream);
}

} // namespace
} // namespace tarnwick
