/*
 * Checks the small values that conversation rows show: the size of an image preview, the detail
 * line of an attachment, a byte count in words and an error text of limited length. Each has a
 * table of its own, and the functions are called directly without any widget. The attachment
 * detail contains a byte count in the same wording as the byte count table, so a change there
 * shows up in both.
 */
#include "conversation/rows/RowValues.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;
using namespace RowValues;
using namespace Qt::StringLiterals;

// The preview fits a box of 280 x 180 and is at least 72 x 54; without a thumbnail it is 120 x 80.
struct PreviewCase {
    const char* name;
    std::optional<QSizeF> thumbnail;
    QSize expected;
};

class ImagePreviewSize : public testing::TestWithParam<PreviewCase> { };

// Shrinking comes first, then each side is raised to its minimum by itself, which can change the
// proportions. 300 x 900 scales by 0.2 to 60 x 180 and becomes 72 x 180; 100 x 40 isn't enlarged,
// only its height goes up to 54. A zero size ends at the minimum as well.
TEST_P(ImagePreviewSize, FitsTheBoxNeverEnlargedAndNotTooSmall)
{
    EXPECT_EQ(imagePreviewSize(GetParam().thumbnail), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Thumbnails, ImagePreviewSize,
    testing::Values(PreviewCase {"NoThumbnail", std::nullopt, QSize(120, 80)},
        PreviewCase {"WideScreenshot1000x500", QSizeF(1000, 500), QSize(280, 140)},
        PreviewCase {"Small100x40RaisedToMinimumHeight", QSizeF(100, 40), QSize(100, 54)},
        PreviewCase {"Tiny50x50RaisedToMinimum", QSizeF(50, 50), QSize(72, 54)},
        PreviewCase {"TallLimitedByHeight", QSizeF(300, 900), QSize(72, 180)},
        PreviewCase {"ExactlyTheBox", QSizeF(280, 180), QSize(280, 180)},
        PreviewCase {"ZeroSizeThumbnail", QSizeF(0, 0), QSize(72, 54)}),
    test::CaseName());

struct DetailCase {
    const char* name;
    QString filename;
    QString mimeType;
    qint64 byteCount;
    QString expected;
};

class AttachmentDetail : public testing::TestWithParam<DetailCase> { };

// The type word is the last extension in capitals. A name with no dot, with its one dot in front
// or with a dot at the end has no extension, and the MIME type is shown unchanged.
TEST_P(AttachmentDetail, TypeWordMiddleDotAndSize)
{
    ConversationAttachment attachment;
    attachment.filename = GetParam().filename;
    attachment.mimeType = GetParam().mimeType;
    attachment.byteCount = GetParam().byteCount;
    EXPECT_EQ(attachmentDetail(attachment), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(FileNames, AttachmentDetail,
    testing::Values(DetailCase {"PDF", u"report.pdf"_s, u"application/pdf"_s, 12'345, u"PDF \u00b7 12 KB"_s},
        DetailCase {"MixedCaseExtension", u"notes.Md"_s, u"text/markdown"_s, 999, u"MD \u00b7 999 bytes"_s},
        DetailCase {
            "NoExtensionKeepsMIMEType", u"Makefile"_s, u"text/x-makefile"_s, 1, u"text/x-makefile \u00b7 1 byte"_s},
        DetailCase {"DotFileHasNoExtension", u".bashrc"_s, u"text/plain"_s, 2'048, u"text/plain \u00b7 2 KB"_s},
        DetailCase {"TrailingDotHasNoExtension", u"draft."_s, u"application/octet-stream"_s, 0,
            u"application/octet-stream \u00b7 Zero KB"_s},
        DetailCase {"LastPartOfSeveral", u"archive.tar.gz"_s, u"application/gzip"_s, 1'234'567, u"GZ \u00b7 1.2 MB"_s}),
    test::CaseName());

struct ByteCase {
    const char* name;
    qint64 bytes;
    QString expected;
};

class ByteCount : public testing::TestWithParam<ByteCase> { };

// Units step by 1000, not 1024. Kilobytes are whole, megabytes have one decimal and gigabytes two,
// with trailing zeros dropped. Rounding can carry into the next unit: 999,499 stays 999 KB, while
// 999,500 would round to 1000 KB and reads 1 MB.
TEST_P(ByteCount, ReadsAsTheDesktopsFileSizes)
{
    EXPECT_EQ(byteCountText(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ByteCount,
    testing::Values(ByteCase {"Zero", 0, u"Zero KB"_s}, ByteCase {"One", 1, u"1 byte"_s},
        ByteCase {"Bytes", 999, u"999 bytes"_s}, ByteCase {"OneKilobyte", 1'000, u"1 KB"_s},
        ByteCase {"KilobytesRoundDown", 1'499, u"1 KB"_s}, ByteCase {"KilobytesRoundUp", 1'500, u"2 KB"_s},
        ByteCase {"AlmostAMegabyte", 999'499, u"999 KB"_s}, ByteCase {"RoundsUpToAMegabyte", 999'500, u"1 MB"_s},
        ByteCase {"MegabytesOneDecimal", 1'234'567, u"1.2 MB"_s},
        ByteCase {"GigabytesTwoDecimals", 1'234'567'890, u"1.23 GB"_s},
        ByteCase {"WholeGigabytes", 5'000'000'000, u"5 GB"_s}),
    test::CaseName());

struct ErrorCase {
    const char* name;
    QString text;
    QString expected;
};

class ErrorCap : public testing::TestWithParam<ErrorCase> { };

// The cap is 2000 UTF-16 units before the three dots, so a cut text can be 2003 long. In the HTML
// row the two opening tags take 12 units, which leaves 1988 letters. The emoji row stops at 1999,
// because unit 2000 would be the first half of a surrogate pair.
TEST_P(ErrorCap, LongTextsAreCutWithAnEllipsis)
{
    EXPECT_EQ(cappedErrorText(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ErrorCap,
    testing::Values(ErrorCase {"Short", u"The network connection was lost."_s, u"The network connection was lost."_s},
        ErrorCase {"ExactlyTheCap", QString(2000, u'x'), QString(2000, u'x')},
        ErrorCase {"OneOver", QString(2001, u'x'), QString(2000, u'x') + u"..."_s},
        ErrorCase {"HTMLPage", u"<html><body>"_s + QString(5000, u'a') + u"</body></html>"_s,
            u"<html><body>"_s + QString(1988, u'a') + u"..."_s},
        ErrorCase {
            "NeverSplitsASurrogatePair", QString(1999, u'x') + u"\U0001F600tail"_s, QString(1999, u'x') + u"..."_s}),
    test::CaseName());

} // namespace
} // namespace tarnwick
