#include "MarkdownTestSupport.h"

#include "markdown/math/ClippedSVG.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// Draws a document whose view box is 100 by 100 units at one pixel per unit on white. `<flood/>`
// stands for a square far larger than any viewport here: what shows of it is what the viewport
// lets through.
QImage draw(QString content)
{
    content.replace(u"<flood/>"_s, uR"(<rect x="-500" y="-500" width="1000" height="1000"/>)"_s);
    const std::optional<ClippedSVG> svg = ClippedSVG::parse(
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

struct Pixel {
    int x;
    int y;
    QColor colour;
};

struct Drawing {
    const char* name;
    const char* content;
    std::vector<Pixel> pixels;
};

const Drawing drawings[] = {
    {"viewport clips its content and what follows still draws",
        R"svg(<svg x="20" y="30" width="40" height="20"><flood/></svg>
              <rect x="80" y="80" width="10" height="10" fill="blue"/>)svg",
        {{21, 31, Qt::black}, {58, 48, Qt::black}, {18, 40, Qt::white}, {62, 40, Qt::white}, {40, 28, Qt::white},
            {40, 52, Qt::white}, {85, 85, Qt::blue}}},
    // Mirrored as MathJax mirrors its output, and moved: the viewport lands at 50..70 by 60..70.
    {"viewport sits in its ancestors' space and takes their paint",
        R"svg(<g fill="red" transform="translate(50,100) scale(1,-1)"><g transform="translate(0,30)">
              <svg x="0" y="0" width="20" height="10"><flood/></svg></g></g>)svg",
        {{52, 62, Qt::red}, {68, 68, Qt::red}, {48, 65, Qt::white}, {60, 72, Qt::white}, {60, 58, Qt::white}}},
    // Without preserveAspectRatio the view box is scaled evenly and centred: 10 by 10 units into
    // 40 by 20 pixels gives 2 pixels a unit, 10 pixels in from each side.
    {"view box is scaled evenly and centred",
        R"svg(<svg x="0" y="0" width="40" height="20" viewBox="0 0 10 10"><rect width="5" height="5"/></svg>)svg",
        {{11, 1, Qt::black}, {19, 9, Qt::black}, {9, 1, Qt::white}, {21, 1, Qt::white}, {11, 11, Qt::white}}},
    // "none" stretches each axis on its own, and the view box's origin moves with it.
    {"view box stretched on each axis",
        R"svg(<svg x="0" y="0" width="40" height="20" viewBox="5 0 10 10" preserveAspectRatio="none">
              <rect x="5" width="5" height="5"/></svg>)svg",
        {{1, 1, Qt::black}, {19, 9, Qt::black}, {21, 1, Qt::white}, {1, 11, Qt::white}}},
    {"nested viewports clip to both",
        R"svg(<svg x="10" y="10" width="40" height="40"><svg x="20" y="20" width="40" height="40">
              <flood/></svg></svg>)svg",
        {{35, 35, Qt::black}, {48, 48, Qt::black}, {52, 40, Qt::white}, {28, 40, Qt::white}}},
};

using test::PrintTo;

class ClippedSVGTest : public testing::TestWithParam<Drawing> { };

TEST_P(ClippedSVGTest, DrawsAsABrowserDoes)
{
    const QImage image = draw(QString::fromUtf8(GetParam().content));
    ASSERT_FALSE(image.isNull());
    for (const Pixel& pixel : GetParam().pixels)
        EXPECT_EQ(image.pixelColor(pixel.x, pixel.y), pixel.colour) << "at " << pixel.x << ", " << pixel.y;
}

INSTANTIATE_TEST_SUITE_P(Drawings, ClippedSVGTest, testing::ValuesIn(drawings), test::CaseName {});

TEST(ClippedSVGRejectionTest, DocumentsItCannotPlaceAreRejected)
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
