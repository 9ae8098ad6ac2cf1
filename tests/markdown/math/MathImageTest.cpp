#include "MarkdownTestSupport.h"

#include "markdown/math/MathImage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>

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

struct BoxCase {
    const char* name;
    qreal above; // ems above the baseline
    qreal below;
};
using test::PrintTo;

using MathBaselineInLineTest = testing::TestWithParam<BoxCase>;

// Drawn in a line of text as Qt lays it out, the formula's baseline is the text's, whether the
// formula fits in the line or makes it taller.
TEST_P(MathBaselineInLineTest, FormulaBaselineLandsOnTheTextBaseline)
{
    const QFont font = textFont();
    // A box that fills its view box.
    const qreal above = GetParam().above * 1000;
    const qreal below = GetParam().below * 1000;
    const QString svg = uR"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 %1 600 %2">)"
                        uR"(<rect x="0" y="%1" width="600" height="%2" fill="currentColor"/></svg>)"_s.arg(-above)
                            .arg(above + below);
    const std::optional<QImage> image = renderMathImage(svg, font, Qt::black, 1, MathPlacement::inText);
    ASSERT_TRUE(image);
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.addResource(QTextDocument::ImageResource, QUrl(u"box"_s), *image);
    QTextImageFormat format;
    format.setFont(font);
    format.setName(u"box"_s);
    format.setWidth(image->width());
    format.setHeight(image->height());
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    QTextCursor cursor(&document);
    cursor.insertText(u"H "_s);
    cursor.insertImage(format);
    cursor.insertText(u" H"_s);
    QImage canvas(200, 120, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    document.drawContents(&painter);
    painter.end();

    const QTextLine line = document.begin().layout()->lineAt(0);
    const int column = static_cast<int>(line.cursorToX(2) + image->width() / 2.0);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        if (qGray(canvas.pixel(column, y)) < 128) {
            top = top < 0 ? y : top;
            bottom = y + 1;
        }
    }
    ASSERT_GE(top, 0);
    const qreal em = QFontMetricsF(font).xHeight() / 0.442;
    const qreal baseline = line.y() + line.ascent();
    EXPECT_NEAR(top, baseline - GetParam().above * em, 1.0);
    EXPECT_NEAR(bottom, baseline + GetParam().below * em, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Boxes, MathBaselineInLineTest,
    testing::Values(BoxCase {"one em", 0.8, 0.2}, BoxCase {"a letter", 0.442, 0},
        BoxCase {"a letter with a tail", 0.442, 0.2}, BoxCase {"taller than the line", 1.5, 1.0}),
    test::CaseName {});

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
