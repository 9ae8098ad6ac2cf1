/*
 * Runs QtScreens against the platform's own screens and feeds it to the placement functions.
 * Pointer position and active window are state of the whole process: the pointer test sets the
 * position it needs, and the tests expecting the left screen as main count on no window being
 * active.
 */
#include "conversation/placement/QtScreens.h"
#include "conversation/placement/ConversationCoordinatorPlacement.h"
#include "conversation/placement/GeometryPrinters.h"
#include "conversation/placement/MainWindowPlacement.h"
#include "conversation/placement/OverlayPanelPlacement.h"

#include <QCursor>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Runs on the offscreen platform configured with two screens side by side (two-screens.json).
const ScreenGeometry left {QRect(0, 0, 1440, 900), QRect(0, 0, 1440, 900)};
const ScreenGeometry right {QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1080)};

TEST(QtScreens, ReportsThePlatformsScreensInOrder)
{
    const QtScreens screens;
    EXPECT_EQ(screens.screens(), (std::vector<ScreenGeometry> {left, right}));
    EXPECT_EQ(screens.mainScreen(), left) << "the primary screen while no window is active";
}

TEST(QtScreens, PlacesOnTheScreenUnderThePointer)
{
    const QtScreens screens;
    QCursor::setPos(2000, 500);
    EXPECT_EQ(screens.pointerPosition(), QPointF(2000, 500));
    // No anchor, so bottom centre of the right screen: 1440 + (1920 - 390) / 2 = 2205 and 1080 -
    // 470 - 12 = 598.
    EXPECT_EQ(OverlayPanelPlacement::targetFrame(screens, {390, 470}, std::nullopt), QRect(2205, 598, 390, 470));
    EXPECT_EQ(OverlayPanelPlacement::targetFrame(screens, {390, 470}, QPointF(-300, 4000)), QRect(1452, 598, 390, 470))
        << "an anchor on no screen goes to the pointer's screen";
    // The anchor's screen wins although the pointer is still on the right one.
    EXPECT_EQ(OverlayPanelPlacement::targetFrame(screens, {390, 470}, QPointF(1400, 880)), QRect(1038, 418, 390, 470))
        << "an anchor near the left screen's bottom-right corner";
    EXPECT_EQ(ConversationCoordinatorPlacement::textSessionFrame(screens, {100, 100, 390, 470}, true),
        QRect(525, 418, 390, 470))
        << "preserving the panel's screen";
}

TEST(QtScreens, MainWindowStaysOnTheScreenOfItsCentre)
{
    const QtScreens screens;
    EXPECT_EQ(MainWindowPlacement::contentRect(QRect(3200, 900, 300, 200), screens), QRect(2958, 598, 390, 470));
    EXPECT_EQ(MainWindowPlacement::contentRect(QRect(-500, 300, 300, 200), screens), QRect(12, 300, 390, 470))
        << "a centre on no screen uses the main screen";
}

TEST(QtScreens, MainScreenIsTheActiveWindowsScreen)
{
    // Made before the window exists, so the main screen must be looked up at the time of the call.
    const QtScreens screens;
    QWidget window;
    window.setGeometry(2000, 200, 300, 200);
    window.show();
    window.activateWindow();
    // Activation arrives through the event loop; without the wait mainScreen() could still give
    // the primary screen.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(screens.mainScreen(), right);
    EXPECT_EQ(ConversationCoordinatorPlacement::previewMainWindowFrame(screens), QRect(1862, 97, 1075, 886));
}

} // namespace
} // namespace tarnwick
