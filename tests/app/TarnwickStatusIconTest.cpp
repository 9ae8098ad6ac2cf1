#include "app/TarnwickStatusIcon.h"
#include "support/CaseName.h"
#include "support/WidgetPictures.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

const QColor lightPanel(0xec, 0xec, 0xec);
const QColor darkPanel(0x1f, 0x1f, 0x1f);

double luminance(QRgb rgb)
{
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double contrast(QRgb first, QRgb second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(TarnwickStatusIcon, IconHoldsEveryTraySizeAtScaleOneAndTwo)
{
    const QIcon icon = TarnwickStatusIcon::statusBarImage();
    QList<QSize> expected;
    for (const int pixels : TarnwickStatusIcon::pixelSizes())
        expected.append(QSize(pixels, pixels));
    EXPECT_EQ(icon.availableSizes(), expected);
    // A 22-pixel slot at scale 2 gets the mark drawn for 44 pixels, not an enlarged one.
    EXPECT_EQ(icon.pixmap(QSize(22, 22), 2).size(), QSize(44, 44));
}

class MarkImageTest : public testing::TestWithParam<int> { };

TEST_P(MarkImageTest, ADarkSquareWithAWhiteLetterAndALightRing)
{
    const int pixels = GetParam();
    const QImage image = TarnwickStatusIcon::markImage(pixels);
    ASSERT_EQ(image.size(), QSize(pixels, pixels));

    const int inset = qRound(pixels * 2.5 / 23);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "outside the square";
    EXPECT_LT(qAlpha(image.pixel(inset, inset)), 32) << "the rounded corner";
    // The left edge, half-way down: the ring, a whole pixel, then the square.
    EXPECT_EQ(image.pixel(inset, pixels / 2), TarnwickStatusIcon::ringColour);
    EXPECT_EQ(qAlpha(image.pixel(inset - 1, pixels / 2)), 0);
    const int ring = std::max(1, qRound(pixels / 23.0));
    EXPECT_EQ(image.pixel(inset + ring, pixels / 2), TarnwickStatusIcon::squareColour);
    // The letter's stem runs down the middle in white.
    int whiteInTheMiddle = 0;
    for (int x = pixels / 3; x <= pixels - pixels / 3; ++x)
        whiteInTheMiddle += image.pixel(x, pixels / 2) == qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GE(whiteInTheMiddle, 1);
    // The letter's edges sit on whole pixels and it stays centred: it is its own mirror image, and
    // it is white or not there.
    const QImage mirrored = image.mirrored(true, false);
    for (int y = 0; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x) {
            const bool white = image.pixel(x, y) == qRgb(255, 255, 255);
            EXPECT_EQ(white, mirrored.pixel(x, y) == qRgb(255, 255, 255)) << x << "," << y;
            const bool middle
                = x >= pixels / 3 && x <= pixels - pixels / 3 && y >= pixels / 4 && y < pixels - pixels / 4;
            if (middle && !white) {
                EXPECT_EQ(image.pixel(x, y), TarnwickStatusIcon::squareColour) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MarkImageTest, testing::Values(16, 22, 24, 32, 44, 48, 64), testing::PrintToStringParamName());

// Light and dark panels of common desktops: the mark's outer edge stands out at 3:1 on each.
TEST(TarnwickStatusIcon, TheMarksEdgeStandsOutOnLightAndDarkPanels)
{
    for (const QRgb panel : {qRgb(0xec, 0xec, 0xec), qRgb(0xff, 0xff, 0xff), qRgb(0x1f, 0x1f, 0x1f),
             qRgb(0x00, 0x00, 0x00), qRgb(0x2b, 0x2b, 0x2e), qRgb(0x31, 0x36, 0x3b)}) {
        const double edge = std::max(
            contrast(TarnwickStatusIcon::ringColour, panel), contrast(TarnwickStatusIcon::squareColour, panel));
        EXPECT_GE(edge, 3) << QColor(panel).name().toStdString();
    }
    EXPECT_GE(contrast(qRgb(255, 255, 255), TarnwickStatusIcon::squareColour), 4.5) << "the letter";
}

// Every size on a strip of panel colour, at its own size and four times enlarged.
QImage panelStrip(const QColor& panel)
{
    constexpr int scale = 4;
    constexpr int gap = 12;
    int width = gap;
    for (const int pixels : TarnwickStatusIcon::pixelSizes())
        width += pixels * (scale + 1) + 2 * gap;
    QImage strip(width, TarnwickStatusIcon::pixelSizes().last() * scale + 2 * gap, QImage::Format_ARGB32_Premultiplied);
    strip.fill(panel);
    QPainter painter(&strip);
    const QIcon icon = TarnwickStatusIcon::statusBarImage();
    int x = gap;
    for (const int pixels : TarnwickStatusIcon::pixelSizes()) {
        const QPixmap pixmap = icon.pixmap(pixels);
        painter.drawPixmap(x, gap, pixmap);
        x += pixels + gap;
        painter.drawImage(QRect(x, gap, pixels * scale, pixels * scale), pixmap.toImage());
        x += pixels * scale + gap;
    }
    return strip;
}

struct PanelCase {
    const char* name;
    QColor colour;
};

class StatusIconPictures : public testing::TestWithParam<PanelCase> { };

TEST_P(StatusIconPictures, EverySizeOnThePanel)
{
    QLabel label;
    label.setPixmap(QPixmap::fromImage(panelStrip(GetParam().colour)));
    label.resize(label.pixmap().size());
    ::test::saveWidgetPicture(label);
}

INSTANTIATE_TEST_SUITE_P(Panels, StatusIconPictures,
    testing::Values(PanelCase {"light", lightPanel}, PanelCase {"dark", darkPanel}), test::CaseName());

} // namespace
} // namespace tarnwick
