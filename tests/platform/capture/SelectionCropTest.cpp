/*
 * Checks that cropSelection cuts a selection out of several frozen screens pixel by pixel. The
 * images are generated so that a pixel's colour gives its position, which lets the tests work out
 * the expected value from coordinates alone. Areas that belong to no screen must come out black.
 */
#include "platform/capture/SelectionCrop.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Each device pixel tells its own position, so any offset or scaling shows up as a wrong value.
QImage positionImage(const QRect& deviceRect)
{
    // Red and green hold x and y modulo 256; blue is 1 for a screen that starts right of x 0,
    // which tells the two screens apart.
    QImage image(deviceRect.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((deviceRect.x() + x) & 0xff, (deviceRect.y() + y) & 0xff, deviceRect.x() > 0));
    }
    return image;
}

FrozenScreen frozen(const QRect& logical, const QSize& deviceSize, qreal ratio)
{
    QImage image = positionImage(QRect(logical.topLeft(), deviceSize));
    // Whatever ratio the image carries, the crop copies device pixels one to one.
    image.setDevicePixelRatio(ratio);
    return {{logical, deviceSize}, image};
}

TEST(SelectionCrop, CopiesDevicePixelsAcrossScreensWithDifferentScales)
{
    const std::vector<FrozenScreen> screens = {
        frozen(QRect(0, 0, 100, 50), QSize(200, 100), 2),
        frozen(QRect(200, 0, 100, 80), QSize(100, 80), 1),
    };
    // Covers x 150 to 249 and y 60 to 89. Left of x 200 all rows are on the first screen; right of
    // it the second ends at y 80, so rows 80 to 89 must be black.
    const QRect selection(150, 60, 100, 30);
    const QImage crop = cropSelection(screens, selection);
    ASSERT_EQ(crop.size(), selection.size());
    for (int y = 0; y < crop.height(); ++y) {
        for (int x = 0; x < crop.width(); ++x) {
            const QPoint device = selection.topLeft() + QPoint(x, y);
            const bool onScreen = device.x() < 200 ? device.y() < 100 : device.y() < 80;
            const QRgb expected
                = onScreen ? qRgb(device.x() & 0xff, device.y() & 0xff, device.x() >= 200) : qRgb(0, 0, 0);
            ASSERT_EQ(crop.pixel(x, y), expected) << "at " << device.x() << "," << device.y();
        }
    }
}

// The selection lies wholly beyond the 10 by 10 screen, yet the result keeps its size of 4 by 3.
TEST(SelectionCrop, PartsOnNoScreenStayBlack)
{
    const std::vector<FrozenScreen> screens = {frozen(QRect(0, 0, 10, 10), QSize(10, 10), 1)};
    const QImage crop = cropSelection(screens, QRect(20, 20, 4, 3));
    ASSERT_EQ(crop.size(), QSize(4, 3));
    EXPECT_EQ(crop.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(crop.pixel(3, 2), qRgb(0, 0, 0));
}

} // namespace
} // namespace tarnwick
