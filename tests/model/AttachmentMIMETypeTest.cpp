/*
 * Checks how a file name leads to a media type, one step at a time: the extension tables, cutting
 * the extension off a path, the lookup by extension, and last normalized(), which takes a whole
 * file name and the type given for it. The lookup receives the platform's registry as a function
 * argument, so a stub can give fixed answers and show the order of the fallbacks; a separate test
 * asks the real registry. The tests share no state.
 */
#include "model/AttachmentMIMEType.h"

#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
namespace Types = AttachmentMIMEType;

TEST(AttachmentMIMEType, TableSizesAndGroups)
{
    // Adding or dropping an extension changes these counts. The last one is the sum of the four
    // groups other than images, 7 + 8 + 11 + 87 = 113, which holds only while those groups share
    // no entry.
    EXPECT_EQ(Types::imageExtensions().size(), 5);
    EXPECT_EQ(Types::documentExtensions().size(), 7);
    EXPECT_EQ(Types::presentationExtensions().size(), 8);
    EXPECT_EQ(Types::spreadsheetExtensions().size(), 11);
    EXPECT_EQ(Types::textFileExtensions().size(), 87);
    EXPECT_EQ(Types::supportedInputFileExtensions().size(), 113);

    const std::vector<const QSet<QString>*> groups {&Types::imageExtensions(), &Types::documentExtensions(),
        &Types::presentationExtensions(), &Types::spreadsheetExtensions(), &Types::textFileExtensions()};
    // Starting j at i + 1 compares each pair once and keeps a group from meeting itself.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        for (std::size_t j = i + 1; j < groups.size(); ++j)
            EXPECT_FALSE(groups[i]->intersects(*groups[j])) << "groups " << i << " and " << j;
    }

    EXPECT_TRUE(Types::imageExtensions().contains(u"jpg"_s));
    EXPECT_FALSE(Types::supportedInputFileExtensions().contains(u"jpg"_s));
    // A csv file could pass for text too, but the groups must not overlap, so it counts as a
    // spreadsheet alone.
    EXPECT_TRUE(Types::spreadsheetExtensions().contains(u"csv"_s));
    EXPECT_FALSE(Types::textFileExtensions().contains(u"csv"_s));
    EXPECT_FALSE(Types::textFileExtensions().contains(u"TXT"_s)) << "lookups are case-sensitive";
}

struct ExtensionCase {
    const char* name;
    QString input;
    QString extension;
};

class PathExtension : public ::testing::TestWithParam<ExtensionCase> { };

// A dot that opens or ends the last component starts no extension: .bashrc gives nothing, while
// .hidden.txt gives txt. QString() equals any empty string, so a null and an empty result both
// pass.
TEST_P(PathExtension, IsTheTextAfterTheLastDotOfTheLastComponent)
{
    EXPECT_EQ(Types::pathExtension(GetParam().input), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(FileNames, PathExtension,
    ::testing::ValuesIn(std::vector<ExtensionCase> {
        {"plain", u"photo.png"_s, u"png"_s},
        {"caseKept", u"Report.PDF"_s, u"PDF"_s},
        {"twoDots", u"archive.tar.gz"_s, u"gz"_s},
        {"hiddenWithExtension", u".hidden.txt"_s, u"txt"_s},
        {"dotInAFolder", u"dir.d/notes.md"_s, u"md"_s},
        {"doubleDot", u"a..b"_s, u"b"_s},
        {"hiddenOnly", u".bashrc"_s, QString()},
        {"trailingDot", u"file."_s, QString()},
        {"noDot", u"Makefile"_s, QString()},
        {"noDotBelowAFolderWithOne", u"dir.d/Makefile"_s, QString()},
        {"hiddenBelowAFolder", u"dir/.profile"_s, QString()},
        {"twoDotsOnly", u".."_s, QString()},
        {"empty", QString(), QString()},
    }),
    test::CaseName());

// Gives the lookup three kinds of answer: a made-up type for pdf that can only have come from
// here, octet-stream for md, and an empty string for the rest.
QString platformRegistry(const QString& extension)
{
    if (extension == u"pdf")
        return u"application/x-platform-pdf"_s;
    if (extension == u"md")
        return u"application/octet-stream"_s;
    return {};
}

struct MediaTypeCase {
    const char* name;
    QString extension;
    QString mediaType;
};

class ExtensionRule : public ::testing::TestWithParam<MediaTypeCase> { };

// The rows follow the lookup downwards: the registry's answer, the fallback table, text/plain for
// a known text extension such as astro, and octet-stream when nothing matches.
TEST_P(ExtensionRule, OverAPlatformRegistry)
{
    EXPECT_EQ(Types::mimeTypeForExtension(GetParam().extension, platformRegistry), GetParam().mediaType);
}

INSTANTIATE_TEST_SUITE_P(Extensions, ExtensionRule,
    ::testing::ValuesIn(std::vector<MediaTypeCase> {
        {"platformFirst", u"pdf"_s, u"application/x-platform-pdf"_s},
        // Octet-stream from the platform counts as no answer.
        {"platformOctetStream", u"md"_s, u"text/markdown"_s},
        {"fallbackTable", u"docx"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s},
        {"fallbackTableText", u"swift"_s, u"text/x-swift"_s},
        {"textFile", u"astro"_s, u"text/plain"_s},
        {"unknown", u"zig"_s, u"application/octet-stream"_s},
        {"empty", QString(), u"application/octet-stream"_s},
    }),
    test::CaseName());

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
    // pathExtension keeps the capitals of PDF, yet the type must come out as for pdf, so case may
    // not matter on this path.
    EXPECT_EQ(Types::normalized(u"Report.PDF"_s, octetStream), u"application/pdf"_s);
    EXPECT_EQ(Types::normalized(u"config.json5"_s, octetStream), u"application/json5"_s);
    EXPECT_EQ(Types::normalized(u"layout.astro"_s, octetStream), u"text/plain"_s);
    // With an unknown extension or none at all, the given octet-stream comes back.
    EXPECT_EQ(Types::normalized(u"blob.tarnwick-unknown"_s, octetStream), octetStream);
    EXPECT_EQ(Types::normalized(u"Makefile"_s, octetStream), octetStream);
    EXPECT_EQ(Types::normalized(u".bashrc"_s, octetStream), octetStream);
}

} // namespace
} // namespace tarnwick
