/*
 * Checks the coordinate arithmetic of DesktopLayout with made-up screens, so no display is needed.
 * toDevice turns logical positions into device pixels, selection makes a rectangle of two device
 * positions, and toWindow turns a screen's share of it back into that window's logical
 * coordinates.
 */
#include "platform/capture/DesktopLayout.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

// A scale-2 laptop panel with a scale-1 monitor to its right, as Qt reports them: the top-left
// corners are in device pixels, so the logical rectangles leave a gap between them.
DesktopLayout mixedScales()
{
    // Each screen has its logical rectangle and its size in device pixels; their ratio is the
    // scale, 2880 / 1440 = 2 for the first. Logical x from 1440 up to 2880 belongs to no screen.
    return DesktopLayout({
        {QRect(0, 0, 1440, 900), QSize(2880, 1800)},
        {QRect(2880, 0, 1920, 1080), QSize(1920, 1080)},
    });
}

struct PointCase {
    const char* name;
    QPointF global;
    QPoint device;
};

class DesktopLayoutPoints : public ::testing::TestWithParam<PointCase> { };

TEST_P(DesktopLayoutPoints, MapGlobalPositionsToDevicePixels)
{
    EXPECT_EQ(mixedScales().toDevice(GetParam().global), GetParam().device);
}

// A position outside the screens goes to the nearest one and is clamped to its edge. (1500, 10) is
// 60 from the first screen, so x becomes 1440 and then 2880, while (2800, 10) is 80 from the
// second and moves to its left edge. The far edge itself is allowed, one past the last pixel, so a
// drag can include that pixel.
INSTANTIATE_TEST_SUITE_P(Positions, DesktopLayoutPoints,
    ::testing::ValuesIn(std::vector<PointCase> {
        {"origin", {0, 0}, {0, 0}},
        {"scaled screen", {100, 50}, {200, 100}},
        {"half pixel on the scaled screen", {100.5, 50.5}, {201, 101}},
        {"unscaled screen", {3000, 20}, {3000, 20}},
        {"unscaled screen's last pixel", {4799, 1079}, {4799, 1079}},
        {"gap next to the scaled screen", {1500, 10}, {2880, 20}},
        {"gap next to the unscaled screen", {2800, 10}, {2880, 10}},
        {"below the scaled screen", {200, 1000}, {400, 1800}},
        {"left of everything", {-50, 450}, {0, 900}},
    }),
    test::CaseName());

TEST(DesktopLayout, MapsFractionalScalesAndNegativeOrigins)
{
    // The second screen has the scale 1920 / 1280 = 1.5, so 100 maps to 150.
    const DesktopLayout layout({
        {QRect(-1920, 0, 1920, 1080), QSize(1920, 1080)},
        {QRect(0, 0, 1280, 720), QSize(1920, 1080)},
    });
    EXPECT_EQ(layout.toDevice({-1000, 500}), QPoint(-1000, 500));
    EXPECT_EQ(layout.toDevice({100, 100}), QPoint(150, 150));
    EXPECT_EQ(layout.toDevice({1279, 719}), QPoint(1919, 1079)) << "1918.5 rounds up";
    EXPECT_EQ(layout.selection({-10, 10}, {10, 30}), QRect(-10, 10, 20, 20)) << "across the two screens";
}

struct SelectionCase {
    const char* name;
    QPoint corner;
    QPoint otherCorner;
    QRect expected;
};

class DesktopLayoutSelections : public ::testing::TestWithParam<SelectionCase> { };

TEST_P(DesktopLayoutSelections, SpanInEitherDirection)
{
    EXPECT_EQ(mixedScales().selection(GetParam().corner, GetParam().otherCorner), GetParam().expected);
}

// The larger coordinates are exclusive: from x 10 to 110 the width is 100, not 101. The clipped
// case loses the 20 pixels left of and above the origin.
INSTANTIATE_TEST_SUITE_P(Drags, DesktopLayoutSelections,
    ::testing::ValuesIn(std::vector<SelectionCase> {
        {"down and right", {10, 20}, {110, 70}, QRect(10, 20, 100, 50)},
        {"up and left", {110, 70}, {10, 20}, QRect(10, 20, 100, 50)},
        {"up and right", {10, 70}, {110, 20}, QRect(10, 20, 100, 50)},
        {"across screens", {2800, 100}, {3000, 300}, QRect(2800, 100, 200, 200)},
        {"clipped to the device bounds", {-20, -20}, {30, 40}, QRect(0, 0, 30, 40)},
        {"to the far edge", {4700, 1000}, {4800, 1080}, QRect(4700, 1000, 100, 80)},
    }),
    test::CaseName());

TEST(DesktopLayout, SelectionWithoutWidthOrHeightIsEmpty)
{
    const DesktopLayout layout = mixedScales();
    EXPECT_TRUE(layout.selection({50, 50}, {50, 50}).isEmpty()) << "a click";
    EXPECT_TRUE(layout.selection({50, 50}, {50, 300}).isEmpty()) << "a vertical line";
    EXPECT_TRUE(layout.selection({50, 50}, {300, 50}).isEmpty()) << "a horizontal line";
}

TEST(DesktopLayout, ShowsEachScreensPartInItsWindowCoordinates)
{
    const DesktopLayout layout = mixedScales();
    const QRect selection(2800, 100, 200, 200);
    // The selection covers device x 2800 to 3000. The first screen shows 2800 to 2880, halved to x
    // 1400 and width 40; the second shows the other 120 pixels from its own left edge.
    EXPECT_EQ(layout.toWindow(selection, 0), QRectF(1400, 50, 40, 100));
    EXPECT_EQ(layout.toWindow(selection, 1), QRectF(0, 100, 120, 200));
    EXPECT_TRUE(layout.toWindow(QRect(10, 10, 20, 20), 1).isEmpty()) << "does not touch the second screen";
}

// Unlike toDevice, screenAt doesn't fall back to the nearest screen.
TEST(DesktopLayout, FindsTheScreenOfADevicePixel)
{
    const DesktopLayout layout = mixedScales();
    EXPECT_EQ(layout.screenAt({2879, 1799}), 0u);
    EXPECT_EQ(layout.screenAt({2880, 0}), 1u);
    EXPECT_EQ(layout.screenAt({2880, 1500}), std::nullopt) << "below the shorter screen";
}

} // namespace
} // namespace tarnwick
