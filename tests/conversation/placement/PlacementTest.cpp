/*
 * Checks where the overlay panel, the text session panel, the main window, its preview and the
 * pop-ups go, with made-up screens instead of real ones. Three tables share the Placement test: a
 * builder function binds one row's inputs into a callable, and the test body runs it and compares
 * the rectangle. Pop-ups have a table of their own, as their function returns a point and takes a
 * visible frame directly. Panels and windows keep a 12 px margin inside the visible frame, while
 * pop-ups may touch its edges.
 */
#include "conversation/placement/ConversationCoordinatorPlacement.h"
#include "conversation/placement/FakeScreens.h"
#include "conversation/placement/GeometryPrinters.h"
#include "conversation/placement/MainWindowPlacement.h"
#include "conversation/placement/OverlayPanelPlacement.h"
#include "conversation/placement/PopupPlacement.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <functional>
namespace tarnwick {
namespace {

using test::PrintTo;

// Qt coordinates: y grows downwards. A laptop panel with a 25 px top bar, and a taller monitor to
// its right, raised by 180 px, with a 40 px panel at its bottom.
const ScreenGeometry laptop {QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)};
const ScreenGeometry monitor {QRect(1440, -180, 1920, 1080), QRect(1440, -180, 1920, 1040)};
const QSize panel(390, 470);

::test::FakeScreens screensOf(std::vector<ScreenGeometry> all, QPointF pointer, std::optional<std::size_t> main = 0)
{
    ::test::FakeScreens screens;
    screens.all = std::move(all);
    screens.pointer = pointer;
    screens.mainIndex = main;
    return screens;
}

::test::FakeScreens desk(QPointF pointer = {700, 400}, std::optional<std::size_t> main = 0)
{
    // The order matters: main is an index into this list, 0 for the laptop and 1 for the monitor.
    return screensOf({laptop, monitor}, pointer, main);
}

::test::FakeScreens oneScreen(QRect frame)
{
    // The pointer sits in the middle so that cases without an anchor find this screen.
    return screensOf({{frame, frame}}, QPointF(frame.center()));
}

::test::FakeScreens noScreens()
{
    // With no screen under the pointer and no main screen, the fallback is all that remains. The
    // expected values fit one of 1440 x 900 at (0, 0): bottom centre gives (1440 - 390) / 2 = 525
    // and 900 - 470 - 12 = 418.
    return screensOf({}, {700, 400}, std::nullopt);
}

// One placement worked out over the row's screens; Qt coordinates throughout.
struct PlacementCase {
    const char* name;
    std::function<QRect()> place;
    QRect expected;
};

class Placement : public testing::TestWithParam<PlacementCase> { };

TEST_P(Placement, Places)
{
    const PlacementCase& row = GetParam();
    EXPECT_EQ(row.place(), row.expected);
}

// Captures by value because the lambda runs after this function has returned, when references to
// its parameters would dangle. An anchor asks for the panel's centre; without one the panel goes
// to bottom centre.
PlacementCase overlay(
    const char* name, ::test::FakeScreens screens, std::optional<QPointF> anchor, QRect expected, QSize size = panel)
{
    // An anchor on no screen still counts once a screen is chosen: (-400, 2000) with the pointer
    // on the monitor clamps to its bottom left, (1452, 378). The height shrinks to fit, but not
    // below 360: a 480 px screen gives 480 - 24 = 456, a 300 px one keeps 360 and overflows at the
    // bottom.
    return {name, [=] { return OverlayPanelPlacement::targetFrame(screens, size, anchor); }, expected};
}

// On the laptop a 390 x 470 panel's origin stays within x 12...1038 and y 37...418.
INSTANTIATE_TEST_SUITE_P(OverlayTargetFrame, Placement,
    testing::Values(overlay("centreOfTheLaptop", desk(), QPointF(720, 450), {525, 215, 390, 470}),
        overlay("nearTheTopEdge", desk(), QPointF(700, 40), {505, 37, 390, 470}),
        overlay("nearTheBottomEdge", desk(), QPointF(700, 890), {505, 418, 390, 470}),
        overlay("nearTheLeftEdge", desk(), QPointF(10, 450), {12, 215, 390, 470}),
        overlay("nearTheRightEdge", desk(), QPointF(1430, 450), {1038, 215, 390, 470}),
        overlay("topLeftCorner", desk(), QPointF(5, 30), {12, 37, 390, 470}),
        overlay("topRightCorner", desk(), QPointF(1435, 30), {1038, 37, 390, 470}),
        overlay("bottomLeftCorner", desk(), QPointF(5, 895), {12, 418, 390, 470}),
        overlay("bottomRightCorner", desk(), QPointF(1435, 895), {1038, 418, 390, 470}),
        overlay("monitorTopRightCorner", desk(), QPointF(3350, -170), {2958, -168, 390, 470}),
        overlay("monitorBottomLeftCorner", desk(), QPointF(1445, 890), {1452, 378, 390, 470}),
        overlay("seamBelongsToTheRightScreen", desk(), QPointF(1440, 450), {1452, 215, 390, 470}),
        overlay("halfPixelsRoundDown", desk(), QPointF(720, 450), {524, 214, 391, 471}, QSize(391, 471)),
        overlay(
            "anchorOnNoScreenGoesToThePointersScreen", desk({2000, 300}), QPointF(-400, 2000), {1452, 378, 390, 470}),
        overlay("anchorAndPointerOnNoScreenGoToTheMainScreen", desk({-50, -50}, 1), QPointF(-400, 2000),
            {1452, 378, 390, 470}),
        overlay("noAnchorGoesBottomCentreUnderThePointer", desk({700, 400}), std::nullopt, {525, 418, 390, 470}),
        overlay("noAnchorWithThePointerOnTheMonitor", desk({2000, 300}), std::nullopt, {2205, 378, 390, 470}),
        overlay("noScreensUseTheFallbackFrame", noScreens(), QPointF(720, 450), {525, 215, 390, 470}),
        overlay("noScreensNoAnchor", noScreens(), std::nullopt, {525, 418, 390, 470}),
        overlay("screenNarrowerThanPanelPlusMarginsOverflowsLeft", oneScreen({0, 0, 400, 900}), QPointF(200, 450),
            {-2, 215, 390, 470}),
        overlay("screenLowerThanPanelPlusMarginsShrinksThePanel", oneScreen({0, 0, 1440, 480}), QPointF(720, 240),
            {525, 12, 390, 456}),
        overlay("smallScreenBottomCentre", oneScreen({0, 0, 400, 480}), std::nullopt, {-2, 12, 390, 456}),
        // 1366 x 768 at scale 2.
        overlay("smallLogicalScreenShrinksTowardsTheMinimum", oneScreen({0, 0, 683, 384}), std::nullopt,
            {146, 12, 390, 360}),
        overlay("neverBelowTheMinimumKeepingTheTopEdge", oneScreen({0, 0, 683, 300}), QPointF(340, 150),
            {145, 12, 390, 360})),
    test::CaseName());

// Preserving takes the screen from panelFrame, otherwise the pointer chooses; a panel on no screen
// falls back to the pointer. The result keeps the size of panelFrame but goes to bottom centre.
PlacementCase textSession(
    const char* name, ::test::FakeScreens screens, QRect panelFrame, bool preserving, QRect expected)
{
    return {name, [=] { return ConversationCoordinatorPlacement::textSessionFrame(screens, panelFrame, preserving); },
        expected};
}

// Bottom centre on the monitor is 1440 + (1920 - 390) / 2 = 2205 and 860 - 470 - 12 = 378.
INSTANTIATE_TEST_SUITE_P(TextSessionFrame, Placement,
    testing::Values(
        textSession("pointersScreen", desk({2000, 300}), {100, 100, 390, 470}, false, {2205, 378, 390, 470}),
        textSession("preservingThePanelsScreen", desk({700, 400}), {2000, 0, 390, 470}, true, {2205, 378, 390, 470}),
        textSession(
            "notPreservingFollowsThePointer", desk({700, 400}), {2000, 0, 390, 470}, false, {525, 418, 390, 470}),
        textSession("panelOnNoScreenFallsBackToThePointer", desk({700, 400}), {-1000, -1000, 390, 470}, true,
            {525, 418, 390, 470}),
        textSession(
            "pointerOnNoScreenUsesTheMainScreen", desk({-50, -50}, 1), {0, 0, 390, 470}, false, {2205, 378, 390, 470}),
        textSession("noScreensUseTheFallbackFrame", noScreens(), {0, 0, 390, 470}, true, {525, 418, 390, 470}),
        textSession("thePanelKeepsItsSize", desk({700, 400}), {0, 0, 320, 360}, false, {560, 528, 320, 360})),
    test::CaseName());

// windowFrame is the space the window's decoration takes on each side. The expected rectangle is
// the content alone, so a 28 px title bar on the laptop puts it at 25 + 12 + 28 = 65.
PlacementCase mainWindow(const char* name, ::test::FakeScreens screens, std::optional<QRect> frame, QRect expected,
    QMargins windowFrame = {})
{
    return {name, [=] { return MainWindowPlacement::contentRect(frame, screens, windowFrame); }, expected};
}

// Frames below 390 x 470 grow to that size and larger ones keep theirs, but the room on the screen
// wins over both: 1000 px is cut to 875 - 24 = 851, and the 384 px screen leaves 384 - 24 - 20 - 1
// = 339. The screen is the one holding the given frame's centre, or else the main one.
INSTANTIATE_TEST_SUITE_P(MainWindowContentRect, Placement,
    testing::Values(
        mainWindow("noFrameCentresOnTheScreen", oneScreen({0, 0, 1440, 900}), std::nullopt, {525, 215, 390, 470}),
        mainWindow("noFrameCentresOnTheVisibleFrame", desk(), std::nullopt, {525, 227, 390, 470}),
        mainWindow("smallPanelGrowsAtItsOrigin", desk(), QRect(100, 100, 300, 200), {100, 100, 390, 470}),
        mainWindow(
            "smallPanelNearTheBottomRightMovesInwards", desk(), QRect(1100, 650, 300, 200), {1038, 418, 390, 470}),
        mainWindow("largeFrameKeepsItsSize", desk(), QRect(200, 100, 800, 600), {200, 100, 800, 600}),
        mainWindow("centreOnTheSecondScreenClampsThere", desk(), QRect(3200, -170, 300, 200), {2958, -168, 390, 470}),
        mainWindow("centreOnNoScreenClampsIntoTheMainScreen", desk(), QRect(-900, 300, 300, 200), {12, 300, 390, 470}),
        mainWindow("centreOnNoScreenWithTheMonitorAsMain", desk({700, 400}, 1), QRect(-900, 300, 300, 200),
            {1452, 300, 390, 470}),
        mainWindow("frameTallerThanTheScreenIsMadeToFit", desk(), QRect(100, 100, 500, 1000), {100, 37, 500, 851}),
        mainWindow("theTitleBarStaysBelowTheTopEdge", desk(), QRect(100, 30, 390, 470), {100, 65, 390, 470},
            QMargins(2, 28, 2, 2)),
        mainWindow("aSmallScreenAtScaleTwoHoldsTheWholeFrame", oneScreen({0, 0, 683, 384}), QRect(146, 12, 390, 360),
            {146, 32, 390, 339}, QMargins(1, 20, 1, 1)),
        mainWindow("theFrameKeepsTheRightEdgeInside", desk(), QRect(1100, 300, 300, 200), {1034, 300, 390, 470},
            QMargins(4, 20, 4, 4)),
        mainWindow("noScreensUseTheFallbackFrame", noScreens(), std::nullopt, {525, 215, 390, 470})),
    test::CaseName());

struct PopupCase {
    const char* name;
    QRect button;
    QSize popup;
    QPoint expected;
};

class PopupPlacing : public testing::TestWithParam<PopupCase> { };

// A button on the laptop's visible frame (0, 25, 1440 x 875); the pop-up wants to open 2 pixels
// under the button's left edge.
TEST_P(PopupPlacing, OpensWholeOnTheScreenBelowElseAbove)
{
    const PopupCase& row = GetParam();
    // QRect::bottom() is the last row inside the button, hence the + 1: a 28 px button at y 400
    // gives 427 + 1 + 2 = 430.
    const QPoint below(row.button.left(), row.button.bottom() + 1 + PopupPlacement::buttonGap);
    EXPECT_EQ(PopupPlacement::position(below, row.popup, row.button, PopupPlacement::buttonGap, laptop.visibleFrame),
        row.expected);
}

// Opening above gives 860 - 2 - 80 = 778. The 700 px pop-up fits on neither side of its button,
// with 273 px above and 570 below, so it takes the lower side and moves up to 900 - 700 = 200,
// over the button. At 1000 px the top edge wins.
INSTANTIATE_TEST_SUITE_P(Edges, PopupPlacing,
    testing::Values(PopupCase {"roomBelow", QRect(700, 400, 28, 28), QSize(200, 80), QPoint(700, 430)},
        PopupCase {"atTheBottomOpensAbove", QRect(700, 860, 28, 28), QSize(200, 80), QPoint(700, 778)},
        PopupCase {"atTheTopLeftStaysBelow", QRect(0, 25, 28, 28), QSize(200, 80), QPoint(0, 55)},
        PopupCase {"atTheRightEdgeMovesLeft", QRect(1420, 400, 20, 28), QSize(200, 80), QPoint(1240, 430)},
        PopupCase {
            "atTheBottomRightOpensAboveAndMovesLeft", QRect(1420, 860, 20, 28), QSize(200, 80), QPoint(1240, 778)},
        PopupCase {"leftOfTheScreenMovesRight", QRect(-10, 400, 28, 28), QSize(200, 80), QPoint(0, 430)},
        PopupCase {
            "tallerThanEitherSideTakesTheLargerAndStaysOn", QRect(700, 300, 28, 28), QSize(200, 700), QPoint(700, 200)},
        PopupCase {"tallerThanTheScreenKeepsItsTop", QRect(700, 300, 28, 28), QSize(200, 1000), QPoint(700, 25)}),
    test::CaseName());

// The whole frame counts, not the visible one: (0, 0) lies in the laptop's top bar and is still
// found. Left and top edges belong to a screen, right and bottom ones don't, so x 1440 is the
// monitor's and y 900 is on neither.
TEST(OverlayPanelPlacement, FindsTheScreenContainingAPoint)
{
    const ::test::FakeScreens screens = desk();
    EXPECT_EQ(OverlayPanelPlacement::screen(screens, std::nullopt), std::nullopt);
    EXPECT_EQ(OverlayPanelPlacement::screen(screens, QPointF(0, 0)), laptop);
    EXPECT_EQ(OverlayPanelPlacement::screen(screens, QPointF(1439.5, 899.5)), laptop);
    EXPECT_EQ(OverlayPanelPlacement::screen(screens, QPointF(1440, 0)), monitor) << "the seam";
    EXPECT_EQ(OverlayPanelPlacement::screen(screens, QPointF(1440, 899)), monitor) << "the seam's last row";
    EXPECT_EQ(OverlayPanelPlacement::screen(screens, QPointF(1440, 900)), std::nullopt) << "below both";
    EXPECT_EQ(OverlayPanelPlacement::screen(screens, QPointF(100, 900)), std::nullopt) << "just below the laptop";
    EXPECT_EQ(OverlayPanelPlacement::screen(screens, QPointF(100, -1)), std::nullopt) << "just above the laptop";
}

// The margins leave x 112...388 and y 62...238. A 400 px square can't fit, so x becomes 388 - 400
// = -12 and y stays 62; the size is left alone.
TEST(OverlayPanelPlacement, ClampKeepsTheRightAndTopEdgesWhenBothBoundsCannotHold)
{
    const QRect visibleFrame(100, 50, 300, 200);
    EXPECT_EQ(OverlayPanelPlacement::clampedFrame({150, 80}, {100, 100}, visibleFrame), QRect(150, 80, 100, 100));
    EXPECT_EQ(OverlayPanelPlacement::clampedFrame({0, 0}, {100, 100}, visibleFrame), QRect(112, 62, 100, 100));
    EXPECT_EQ(OverlayPanelPlacement::clampedFrame({900, 900}, {100, 100}, visibleFrame), QRect(288, 138, 100, 100));
    EXPECT_EQ(OverlayPanelPlacement::clampedFrame({0, 900}, {400, 400}, visibleFrame), QRect(-12, 62, 400, 400))
        << "x ends 12 inside the right edge, y 12 inside the top edge";
}

// 95% of 390 x 470 is 370.5 x 446.5, cut to 370 x 446. The differences, 20 and 24, are even, so
// the same amount comes off opposite sides and the integer centre doesn't shift.
TEST(OverlayPanelPlacement, PresentationGrowsFromNinetyFivePercentAboutTheCentre)
{
    const QRect target(525, 215, 390, 470);
    const QRect start = OverlayPanelPlacement::presentationStartFrame(target);
    EXPECT_EQ(start, QRect(535, 227, 370, 446));
    EXPECT_EQ(start.center(), target.center());
}

TEST(ConversationCoordinatorPlacement, PreviewWindowFillsMostOfTheMainScreen)
{
    // The numbers fit 56% of the visible width and 82% of its height, raised to 860 px if less,
    // then limited to leave 24 px above and below: 1440 x 0.56 gives 806, and 900 - 48 = 852.
    EXPECT_EQ(ConversationCoordinatorPlacement::previewMainWindowFrame(noScreens()), QRect(317, 24, 806, 852));
    EXPECT_EQ(ConversationCoordinatorPlacement::previewMainWindowFrame(desk()), QRect(317, 49, 806, 827));
    // The pointer at (0, 0) is on the laptop, yet the monitor is used, because the main screen
    // decides.
    EXPECT_EQ(ConversationCoordinatorPlacement::previewMainWindowFrame(desk({}, 1)), QRect(1862, -90, 1075, 860));
}

} // namespace
} // namespace tarnwick
