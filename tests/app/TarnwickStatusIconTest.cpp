#include "app/TarnwickStatusIcon.h"
#include "support/WidgetPictures.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

const QColor lightPanel(0xec, 0xec, 0xec);
const QColor darkPanel(0x2b, 0x2b, 0x2e);

TEST(TarnwickStatusIcon, MarkStandsOutOnThePanel)
{
    EXPECT_LT(TarnwickStatusIcon::markColour(lightPanel).lightnessF(), 0.2);
    EXPECT_GT(TarnwickStatusIcon::markColour(darkPanel).lightnessF(), 0.9);
}

TEST(TarnwickStatusIcon, IconHoldsEveryTraySize)
{
    const QIcon icon = TarnwickStatusIcon::statusBarImage(lightPanel);
    QList<QSize> expected;
    for (const int pixels : TarnwickStatusIcon::pixelSizes())
        expected.append(QSize(pixels, pixels));
    EXPECT_EQ(icon.availableSizes(), expected);
}

// The mark's letter is the first of the application's name.
class NamedApplication {
public:
    NamedApplication() { QCoreApplication::setApplicationName(QStringLiteral("Tarnwick")); }
    ~NamedApplication() { QCoreApplication::setApplicationName(m_previous); }

private:
    QString m_previous = QCoreApplication::applicationName();
};

class MarkImageTest : public testing::TestWithParam<int> {
    NamedApplication m_name;
};

TEST_P(MarkImageTest, RoundedSquareWithTheLetterKnockedOut)
{
    const int pixels = GetParam();
    const QColor colour = TarnwickStatusIcon::markColour(darkPanel);
    const QImage image = TarnwickStatusIcon::markImage(pixels, colour);
    ASSERT_EQ(image.size(), QSize(pixels, pixels));

    const int inset = qRound(pixels * 2.5 / 23);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "outside the square";
    EXPECT_LT(qAlpha(image.pixel(inset, inset)), 32) << "the rounded corner";
    // Left of the letter, half-way down: the square's own colour, fully opaque.
    const QRgb side = image.pixel(inset + 1, pixels / 2);
    EXPECT_EQ(qAlpha(side), 255);
    EXPECT_EQ(QColor(side).rgb(), colour.rgb());
    // The letter's stem runs down the middle: some pixels of the middle row are cleared entirely.
    int clearedInTheMiddle = 0;
    for (int x = pixels / 3; x <= pixels - pixels / 3; ++x)
        clearedInTheMiddle += qAlpha(image.pixel(x, pixels / 2)) == 0 ? 1 : 0;
    EXPECT_GE(clearedInTheMiddle, 1);
    // Straight edges are whole pixels: the middle of the left edge is either in or out.
    EXPECT_EQ(qAlpha(image.pixel(inset, pixels / 2)), 255);
    EXPECT_EQ(qAlpha(image.pixel(inset - 1, pixels / 2)), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MarkImageTest, testing::Values(16, 22, 24, 32, 48), testing::PrintToStringParamName());

// Every size on a strip of panel colour, at its own size and four times enlarged.
QImage panelStrip(const QColor& panel)
{
    constexpr int scale = 4;
    constexpr int gap = 12;
    int width = gap;
    for (const int pixels : TarnwickStatusIcon::pixelSizes())
        width += pixels * (scale + 1) + 2 * gap;
    QImage strip(width, 48 * scale + 2 * gap, QImage::Format_ARGB32_Premultiplied);
    strip.fill(panel);
    QPainter painter(&strip);
    const QIcon icon = TarnwickStatusIcon::statusBarImage(panel);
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

TEST(TarnwickStatusIcon, PicturesOnLightAndDarkPanels)
{
    const NamedApplication tarnwick;
    for (const auto& [panel, name] : {std::pair {lightPanel, "light"}, std::pair {darkPanel, "dark"}}) {
        QLabel label;
        label.setPixmap(QPixmap::fromImage(panelStrip(panel)));
        label.resize(label.pixmap().size());
        ::test::saveWidgetPicture(label, QString::fromLatin1(name));
    }
}

} // namespace
} // namespace tarnwick
