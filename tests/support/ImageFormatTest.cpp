/*
 * Checks that sniffedImageFormat() names a format from the data's leading bytes and returns no
 * value for other data, including image types outside the four.
 */
#include "support/ImageFormat.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

struct SniffCase {
    const char* name;
    QByteArray data;
    const char* format; // nullptr: refused
};
using test::PrintTo;

using ImageFormatTest = testing::TestWithParam<SniffCase>;

TEST_P(ImageFormatTest, KnowsTheFourFormatsByTheirSignature)
{
    const SniffCase& row = GetParam();
    // A null format becomes an empty optional, so a refused row is compared as "no value" and not
    // as an empty name.
    const std::optional<QByteArray> expected
        = row.format ? std::optional<QByteArray>(row.format) : std::optional<QByteArray>();
    EXPECT_EQ(sniffedImageFormat(row.data), expected);
}

// Most data with zero bytes is given with its length, because a QByteArray made from a plain
// literal stops at the first zero. The two RIFF rows share their first eight bytes, so the kind
// that follows has to decide.
INSTANTIATE_TEST_SUITE_P(Signatures, ImageFormatTest,
    testing::Values(SniffCase {"png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "png"},
        SniffCase {"jpeg", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF", 10), "jpeg"},
        SniffCase {"gif87a", "GIF87a\x01\0", "gif"}, SniffCase {"gif89a", "GIF89a\x01\0", "gif"},
        SniffCase {"webp", QByteArray("RIFF\x24\0\0\0WEBPVP8 ", 16), "webp"},
        SniffCase {"riff of another kind", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16), nullptr},
        SniffCase {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", nullptr},
        SniffCase {"svg after an xml declaration", "<?xml version=\"1.0\"?><svg/>", nullptr},
        SniffCase {"bmp", "BM\x36\0\0\0", nullptr}, SniffCase {"truncated png", "\x89PNG", nullptr},
        SniffCase {"empty", QByteArray(), nullptr}),
    test::CaseName());

} // namespace
} // namespace tarnwick
