#include "MarkdownTestSupport.h"

#include "conversation/markdown/MathImage.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// A filled box from 0.8 em above the baseline to 0.2 em below it, as MathJax lays out its SVG.
const QString boxSVG = uR"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 -800 1000 1000" data-x="a<b">)"
                       uR"(<rect x="0" y="-800" width="1000" height="1000" fill="currentColor"/></svg>)"_s;

QFont textFont()
{
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(13);
    return font;
}

// The box with another view box, "x y width height" in MathJax units.
QString boxSVGWithViewBox(const QString& viewBox)
{
    QString svg = boxSVG;
    return svg.replace(u"0 -800 1000 1000"_s, viewBox);
}

TEST(MathImageTest, FormulaBaselineLandsOnTheTextBaseline)
{
    const QFont font = textFont();
    const std::optional<QImage> image = renderMathImage(boxSVG, font, Qt::black, 1, MathPlacement::inText);
    ASSERT_TRUE(image);
    int firstOpaque = -1;
    int lastOpaque = -1;
    for (int y = 0; y < image->height(); ++y) {
        if (qAlpha(image->pixel(image->width() / 2, y)) > 128) {
            firstOpaque = firstOpaque < 0 ? y : firstOpaque;
            lastOpaque = y;
        }
    }
    ASSERT_GE(firstOpaque, 0);
    const qreal em = QFontMetricsF(font).xHeight() / 0.442;
    // The text layout puts an AlignMiddle image's baseline at (H + xHeight / 2) / 2 from its top.
    const qreal baseline = (image->height() + QFontMetrics(font).xHeight() / 2.0) / 2.0;
    EXPECT_NEAR(firstOpaque + 0.8 * em, baseline, 1.0);
    EXPECT_NEAR(lastOpaque + 1 - 0.2 * em, baseline, 1.0);
    EXPECT_EQ(QColor(image->pixel(image->width() / 2, firstOpaque)), QColor(Qt::black));
}

TEST(MathImageTest, FormulaOnItsOwnLineIsNotPadded)
{
    const QFont font = textFont();
    const std::optional<QImage> image = renderMathImage(boxSVG, font, Qt::black, 1, MathPlacement::ownLine);
    ASSERT_TRUE(image);
    const int middle = image->width() / 2;
    EXPECT_GT(qAlpha(image->pixel(middle, 0)), 128);
    EXPECT_GT(qAlpha(image->pixel(middle, image->height() - 1)), 128);
    EXPECT_NEAR(image->height(), QFontMetricsF(font).xHeight() / 0.442, 1.0);
}

TEST(MathImageTest, OversizedOrBrokenSVGGivesNothing)
{
    EXPECT_FALSE(renderMathImage(
        boxSVGWithViewBox(u"0 -800 100000000 1000"_s), textFont(), Qt::black, 1, MathPlacement::inText));
    EXPECT_FALSE(renderMathImage(u"<svg>"_s, textFont(), Qt::black, 1, MathPlacement::inText));
}

TEST(MathImageTest, AreaIsBoundedInDevicePixels)
{
    // `\rule{250em}{250em}`: each side stays under the side limit, the area would not.
    const QString square = boxSVGWithViewBox(u"0 -250000 250000 250000"_s);
    EXPECT_FALSE(renderMathImage(square, textFont(), Qt::black, 2, MathPlacement::inText));
    EXPECT_FALSE(renderMathImage(square, textFont(), Qt::black, 1, MathPlacement::inText));
    // A formula of ordinary size still draws sharp on a high-density screen.
    const std::optional<QImage> ordinary = renderMathImage(boxSVG, textFont(), Qt::black, 2, MathPlacement::inText);
    ASSERT_TRUE(ordinary);
    EXPECT_EQ(ordinary->devicePixelRatio(), 2);
}

} // namespace
} // namespace tarnwick
