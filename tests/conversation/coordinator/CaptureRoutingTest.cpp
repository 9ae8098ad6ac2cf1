/*
 * Covers the two steps that decide where a global capture goes. The table feeds hand-made
 * snapshots to routeGlobalCapture and compares the chosen route; the second test checks that
 * routeSnapshot derives the visible and key flags correctly from a live widget. The first step
 * needs no windows, so its rows can include states that are hard to bring about on a desktop.
 */
#include "conversation/coordinator/ConversationCaptureRoute.h"
#include "support/QtPrinters.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

using Kind = ConversationRouteSnapshot::SurfaceKind;
using ConversationCaptureRoutes::ExistingSurface;
using ConversationCaptureRoutes::NewOverlay;

// The id is fixed because a row holds at most one overlay, and the expected routes refer to it as
// "overlay-1".
ConversationRouteSnapshot overlay(bool visible, bool key)
{
    return {QStringLiteral("overlay-1"), Kind::overlay, visible, key};
}

ConversationRouteSnapshot mainWindow(const char* id, bool visible, bool key)
{
    return {QString::fromLatin1(id), Kind::mainWindow, visible, key};
}

ConversationCaptureRoute existing(const char* id)
{
    return ExistingSurface {QString::fromLatin1(id)};
}

// The name becomes part of the gtest test name, so it must be unique in the table and made of
// letters, digits or underscores.
struct RouteCase {
    const char* name;
    std::vector<ConversationRouteSnapshot> snapshots;
    ConversationCaptureRoute expected;
};

// Keeps failure output to the row's name; gtest would otherwise dump the struct's bytes.
void PrintTo(const RouteCase& row, std::ostream* out)
{
    *out << row.name;
}

class CaptureRouting : public testing::TestWithParam<RouteCase> { };

TEST_P(CaptureRouting, PicksTheSurface)
{
    const RouteCase& row = GetParam();
    // The rows add up to an order of preference: a surface that is both visible and key wins
    // wherever it stands in the list, then a visible overlay, then a new overlay. A main window
    // that is visible but not key is passed over, even when it is the sole surface on screen
    // beside a hidden overlay.
    EXPECT_EQ(routeGlobalCapture(row.snapshots), row.expected);
}

// The coordinator lists the overlay first, then the main windows in creation order. Key implies
// that the application is active.
INSTANTIATE_TEST_SUITE_P(Surfaces, CaptureRouting,
    testing::Values(RouteCase {"noSurfaces", {}, NewOverlay {}},
        RouteCase {"visibleOverlayWhileTheAppIsInactive", {overlay(true, false), mainWindow("main-1", true, false)},
            existing("overlay-1")},
        RouteCase {"keyMainWindowBeatsTheVisibleOverlay", {overlay(true, false), mainWindow("main-1", true, true)},
            existing("main-1")},
        RouteCase {"keyOverlay", {overlay(true, true), mainWindow("main-1", true, false)}, existing("overlay-1")},
        RouteCase {"twoVisibleMainWindowsNeitherKey",
            {mainWindow("main-1", true, false), mainWindow("main-2", true, false)}, NewOverlay {}},
        RouteCase {"secondMainWindowKey", {mainWindow("main-1", true, false), mainWindow("main-2", true, true)},
            existing("main-2")},
        RouteCase {"minimisedMainWindowIsNotVisible", {mainWindow("main-1", false, false)}, NewOverlay {}},
        RouteCase {
            "keyButNotVisibleNeverWins", {overlay(false, true), mainWindow("main-1", false, true)}, NewOverlay {}},
        RouteCase {
            "hiddenOverlayIsReplaced", {overlay(false, false), mainWindow("main-1", true, false)}, NewOverlay {}},
        RouteCase {"hiddenOverlayAndKeyMainWindow", {overlay(false, false), mainWindow("main-1", true, true)},
            existing("main-1")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RouteSnapshot, SeesWindowsAsTheyAre)
{
    const QString id = QStringLiteral("main-1");
    // The last argument says that the application is active; without a window it must not make the
    // surface visible or key.
    EXPECT_EQ(routeSnapshot(id, Kind::overlay, nullptr, true), (ConversationRouteSnapshot {id, Kind::overlay}))
        << "an overlay without its panel yet";

    QWidget window;
    EXPECT_EQ(routeSnapshot(id, Kind::mainWindow, &window, true), (ConversationRouteSnapshot {id, Kind::mainWindow}))
        << "never shown";

    window.show();
    window.activateWindow();
    // Activation is granted by the window system some time after the request, so the key flag
    // can't be checked before this wait ends.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(routeSnapshot(id, Kind::mainWindow, &window, true),
        (ConversationRouteSnapshot {id, Kind::mainWindow, true, true}));
    EXPECT_EQ(routeSnapshot(id, Kind::mainWindow, &window, false),
        (ConversationRouteSnapshot {id, Kind::mainWindow, true, false}))
        << "an inactive application has no key window";

    // The window was visible and active just before, so the change in the flag comes from
    // minimising alone.
    window.showMinimized();
    ASSERT_TRUE(window.isVisible()) << "Qt counts a minimised window as visible";
    EXPECT_FALSE(routeSnapshot(id, Kind::mainWindow, &window, true).isVisible);
    EXPECT_FALSE(isSurfaceVisible(&window));

    // Restored first, so that the final check sees a window that is hidden and not one that is
    // still minimised.
    window.showNormal();
    window.hide();
    EXPECT_FALSE(routeSnapshot(id, Kind::mainWindow, &window, true).isVisible);
}

} // namespace

namespace ConversationCaptureRoutes {

// These printers live in the namespace of the route types, where gtest's argument-dependent lookup
// searches; in the unnamed namespace above they would not be found.
void PrintTo(const ExistingSurface& route, std::ostream* out)
{
    *out << "existing surface " << route.id.toStdString();
}

void PrintTo(const NewOverlay&, std::ostream* out)
{
    *out << "new overlay";
}

} // namespace ConversationCaptureRoutes
} // namespace tarnwick
