#include "conversation/markdown/ClippedSvg.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// Draws a document whose view box is 100 by 100 units at one pixel per unit on white.
QImage draw(const QString& content)
{
    const std::optional<ClippedSvg> svg = ClippedSvg::parse(
        uR"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)"_s + content + u"</svg>"_s);
    if (!svg)
        return {};
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    svg->render(painter, QRectF(0, 0, 100, 100));
    painter.end();
    return image;
}

// A square far larger than any viewport here: what shows of it is what the viewport lets through.
const QString flood = u"<rect x=\"-500\" y=\"-500\" width=\"1000\" height=\"1000\"/>"_s;

TEST(ClippedSvgTest, ViewportClipsItsContentAndWhatFollowsStillDraws)
{
    const QImage image = draw(u"<svg x=\"20\" y=\"30\" width=\"40\" height=\"20\">"_s + flood
        + u"</svg><rect x=\"80\" y=\"80\" width=\"10\" height=\"10\" fill=\"blue\"/>"_s);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(21, 31), Qt::black);
    EXPECT_EQ(image.pixelColor(58, 48), Qt::black);
    EXPECT_EQ(image.pixelColor(18, 40), Qt::white);
    EXPECT_EQ(image.pixelColor(62, 40), Qt::white);
    EXPECT_EQ(image.pixelColor(40, 28), Qt::white);
    EXPECT_EQ(image.pixelColor(40, 52), Qt::white);
    EXPECT_EQ(image.pixelColor(85, 85), Qt::blue);
}

TEST(ClippedSvgTest, ViewportSitsInItsAncestorsSpaceAndTakesTheirPaint)
{
    // Mirrored as MathJax mirrors its output, and moved: the viewport lands at 50..70 by 60..70.
    const QImage image
        = draw(u"<g fill=\"red\" transform=\"translate(50,100) scale(1,-1)\"><g transform=\"translate(0,30)\">"
               "<svg x=\"0\" y=\"0\" width=\"20\" height=\"10\">"_s
            + flood + u"</svg></g></g>"_s);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(52, 62), Qt::red);
    EXPECT_EQ(image.pixelColor(68, 68), Qt::red);
    EXPECT_EQ(image.pixelColor(48, 65), Qt::white);
    EXPECT_EQ(image.pixelColor(60, 72), Qt::white);
    EXPECT_EQ(image.pixelColor(60, 58), Qt::white);
}

TEST(ClippedSvgTest, ViewBoxMapsContentIntoTheViewport)
{
    // Without preserveAspectRatio the view box is scaled evenly and centred: 10 by 10 units into
    // 40 by 20 pixels gives 2 pixels a unit, 10 pixels in from each side.
    const QString square = u"<rect x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>"_s;
    const QImage meet
        = draw(u"<svg x=\"0\" y=\"0\" width=\"40\" height=\"20\" viewBox=\"0 0 10 10\">"_s + square + u"</svg>"_s);
    ASSERT_FALSE(meet.isNull());
    EXPECT_EQ(meet.pixelColor(11, 1), Qt::black);
    EXPECT_EQ(meet.pixelColor(19, 9), Qt::black);
    EXPECT_EQ(meet.pixelColor(9, 1), Qt::white);
    EXPECT_EQ(meet.pixelColor(21, 1), Qt::white);
    EXPECT_EQ(meet.pixelColor(11, 11), Qt::white);
    // "none" stretches each axis on its own, and the view box's origin moves with it.
    const QImage stretched
        = draw(u"<svg x=\"0\" y=\"0\" width=\"40\" height=\"20\" viewBox=\"5 0 10 10\" preserveAspectRatio=\"none\">"
               "<rect x=\"5\" y=\"0\" width=\"5\" height=\"5\"/></svg>"_s);
    ASSERT_FALSE(stretched.isNull());
    EXPECT_EQ(stretched.pixelColor(1, 1), Qt::black);
    EXPECT_EQ(stretched.pixelColor(19, 9), Qt::black);
    EXPECT_EQ(stretched.pixelColor(21, 1), Qt::white);
    EXPECT_EQ(stretched.pixelColor(1, 11), Qt::white);
}

TEST(ClippedSvgTest, NestedViewportsClipToBoth)
{
    const QImage image
        = draw(u"<svg x=\"10\" y=\"10\" width=\"40\" height=\"40\"><svg x=\"20\" y=\"20\" width=\"40\" height=\"40\">"_s
            + flood + u"</svg></svg>"_s);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(35, 35), Qt::black);
    EXPECT_EQ(image.pixelColor(48, 48), Qt::black);
    EXPECT_EQ(image.pixelColor(52, 40), Qt::white);
    EXPECT_EQ(image.pixelColor(28, 40), Qt::white);
}

TEST(ClippedSvgTest, DocumentsItCannotPlaceAreRejected)
{
    for (const QString& document :
        {
            u"<svg width=\"100%\" height=\"100%\" viewBox=\"0 0 1 1\"/>"_s,
            u"<svg x=\"0\" y=\"0\" width=\"10\" height=\"10\" viewBox=\"0 0 10\"/>"_s,
            u"<svg x=\"0\" y=\"0\" width=\"10\" height=\"10\" viewBox=\"0 0 5 10\" preserveAspectRatio=\"xMinYMin slice\"/>"_s,
            u"<rect x=\"0\" y=\"0\" width=\"5\" height=\"5\">"_s,
        })
        EXPECT_TRUE(draw(document).isNull()) << document.toStdString();
}

} // namespace
} // namespace tarnwick
