/*
 * Encodes a half-transparent image to PNG, decodes it and compares the pixels, so a lost alpha
 * channel would show; a null image must give no data.
 */
#include "chat/PNGData.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(PNGData, EncodesAnImageThatReadsBackTheSame)
{
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 128));
    const std::optional<QByteArray> png = pngData(image);
    ASSERT_TRUE(png.has_value());
    EXPECT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_EQ(pngData(QImage()), std::nullopt) << "a null image";
}

} // namespace
} // namespace tarnwick
