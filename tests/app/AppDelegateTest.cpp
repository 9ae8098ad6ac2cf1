// The delegate's tray menu, clicks, shortcut callbacks, windows and activation policy.
#include "app/AppFakes.h"
#include "app/TarnwickStatusIcon.h"
#include "app/TrayMenuPlacement.h"
#include "support/CaseName.h"
#include "support/WidgetPictures.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

using test::DelegateHarness;
using test::FakeCoordinator;
using test::menuItem;
using test::menuTitles;

// Update controller that only counts how often its menu item is triggered. The count lives in the
// test, because the delegate's factory takes ownership of the controller.
class CountingUpdateController final : public TarnwickUpdateControlling {
public:
    explicit CountingUpdateController(int& checks) : m_checks(checks) { }
    void configureCheckForUpdatesMenuItem(QAction& item) override
    {
        // The lambda uses this controller and the connection has no context object, so the
        // controller must live as long as the item can be triggered.
        QObject::connect(&item, &QAction::triggered, [this] { ++m_checks; });
    }

private:
    int& m_checks;
};

TEST(TrayMenu, ItemsAndTitlesInLinuxShortcutLabels)
{
    DelegateHarness harness;
    AppDelegate& delegate = harness.launch();
    ASSERT_NE(delegate.statusMenu(), nullptr);
    // menuTitles() gives separators as "---" and a single "&"; the raw text of the first action,
    // checked further down, has it doubled.
    EXPECT_EQ(menuTitles(*delegate.statusMenu()),
        QStringList({u"Capture & Ask (Ctrl+Shift+2)"_s, u"Quick Chat (Ctrl+Shift+Space)"_s, u"---"_s, u"Settings..."_s,
            u"Welcome Guide..."_s, u"---"_s, u"Quit Tarnwick"_s}));
    EXPECT_EQ(menuItem(*delegate.statusMenu(), QStringLiteral("Settings..."))->shortcut(),
        QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(menuItem(*delegate.statusMenu(), QStringLiteral("Quit Tarnwick"))->shortcut(),
        QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(delegate.statusMenu()->actions()[0]->text(), QStringLiteral("Capture && Ask (Ctrl+Shift+2)"))
        << "not read as a mnemonic";
    EXPECT_EQ(delegate.statusItem()->toolTip(), QStringLiteral("Tarnwick"));
}

// One placement: `item` is the tray item's rectangle and `expected` the top left corner of the
// menu, both in screen coordinates.
struct MenuPlacementCase {
    const char* name;
    QRect item;
    QPoint expected;
};

class TrayMenuPlacement : public testing::TestWithParam<MenuPlacementCase> { };

// A 200 x 150 menu on a 1440 x 900 screen whose panel takes the top or bottom 24 pixels.
TEST_P(TrayMenuPlacement, OpensJustBelowTheItemAndStaysOnTheScreen)
{
    // An item in the upper half means a top panel, which leaves y from 24 to 900; otherwise the
    // panel is at the bottom and y runs from 0 to 876.
    const QRect available = GetParam().item.top() < 450 ? QRect(0, 24, 1440, 876) : QRect(0, 0, 1440, 876);
    EXPECT_EQ(trayMenuPosition(GetParam().item, QSize(200, 150), available), GetParam().expected);
}

// At the right edge x is held at 1440 - 200 = 1240, so the whole menu fits. Above a bottom panel y
// is 876 - 150 = 726. Under a top panel the item ends at 23, and the menu starts where the free
// area does, at 24.
INSTANTIATE_TEST_SUITE_P(Panels, TrayMenuPlacement,
    testing::Values(MenuPlacementCase {"top panel", QRect(1000, 1, 22, 22), QPoint(1000, 24)},
        MenuPlacementCase {"top panel at the right edge", QRect(1416, 1, 22, 22), QPoint(1240, 24)},
        MenuPlacementCase {"bottom panel", QRect(1000, 877, 22, 22), QPoint(1000, 726)},
        MenuPlacementCase {"left corner", QRect(0, 1, 22, 22), QPoint(0, 24)}),
    test::CaseName());

// The dark theme is applied before launch, so an icon that took its colour from the application's
// palette would differ from the plain mark.
TEST(TrayIcon, TheMarkIsTheSameWhateverTheApplicationsPalette)
{
    DelegateHarness harness;
    ::test::applyTheme(::test::Theme::dark);
    AppDelegate& delegate = harness.launch();
    const QImage shown = delegate.statusItem()->icon().pixmap(22).toImage();
    // Images in different formats can compare unequal although they look alike, so the mark is
    // converted to the format the pixmap came back in.
    EXPECT_EQ(shown, TarnwickStatusIcon::markImage(22).convertToFormat(shown.format()))
        << "the panel's colour is not the application's";
}

TEST(TrayMenu, UpdateItemFollowsWelcomeGuideWhenTheBuildChecksForUpdates)
{
    DelegateHarness harness;
    int checks = 0;
    int made = 0;
    // Must be set before launch(), which builds the menu. The other menu test sets no such factory
    // and expects no update item.
    harness.factories.makeUpdateController = [&checks, &made] {
        ++made;
        return std::make_unique<CountingUpdateController>(checks);
    };
    AppDelegate& delegate = harness.launch();
    // The factory is called exactly once per launch, and the item stands between the welcome guide
    // and the last separator.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(menuTitles(*delegate.statusMenu()),
        QStringList({u"Capture & Ask (Ctrl+Shift+2)"_s, u"Quick Chat (Ctrl+Shift+Space)"_s, u"---"_s, u"Settings..."_s,
            u"Welcome Guide..."_s, u"Check for Updates..."_s, u"---"_s, u"Quit Tarnwick"_s}));
    menuItem(*delegate.statusMenu(), QStringLiteral("Check for Updates..."))->trigger();
    EXPECT_EQ(checks, 1);
}

// Covers two ways a title gets up to date: at once when the overlay's visibility changes, and on
// aboutToShow() for shortcuts that were saved without a notification.
TEST(TrayMenu, TitlesFollowTheOverlayAndTheStoredShortcuts)
{
    DelegateHarness harness;
    AppDelegate& delegate = harness.launch();
    QMenu& menu = *delegate.statusMenu();

    // Shown by the shortcut, without the menu being opened.
    harness.coordinator->showOverlay();
    EXPECT_EQ(test::shownTitle(*menu.actions()[1]), QStringLiteral("Hide Quick Chat"));
    harness.coordinator->hideOverlay();
    EXPECT_EQ(test::shownTitle(*menu.actions()[1]), QStringLiteral("Quick Chat (Ctrl+Shift+Space)"));

    // A stored change is read when the menu is about to show.
    TarnwickSettings settings = harness.store.load();
    // The expected titles show how modifiers are named here: command appears as Ctrl, option as
    // Alt and control as Super.
    settings.captureHotKey = {0x00, TarnwickHotKey::commandModifier | TarnwickHotKey::optionModifier};
    settings.overlayHotKey = {0x31, TarnwickHotKey::controlModifier};
    harness.store.save(settings);
    // Emitted by hand, so the titles are read again without a menu opening on the screen.
    Q_EMIT menu.aboutToShow();
    EXPECT_EQ(test::shownTitle(*menu.actions()[0]), QStringLiteral("Capture & Ask (Ctrl+Alt+A)"));
    EXPECT_EQ(test::shownTitle(*menu.actions()[1]), QStringLiteral("Quick Chat (Super+Space)"));
}

// Unlike the test before, aboutToShow() is never emitted here: the store's notification alone must
// bring the new title.
TEST(TrayMenu, SettingsChangeRefreshesTheTitles)
{
    DelegateHarness harness;
    AppDelegate& delegate = harness.launch();
    TarnwickSettings settings = harness.store.load();
    settings.captureHotKey = {0x16, TarnwickHotKey::commandModifier | TarnwickHotKey::shiftModifier};
    harness.store.save(settings);
    harness.store.notifyDidChange();
    // Runs the event loop once, as the refresh may arrive as a queued event.
    QTest::qWait(0);
    EXPECT_EQ(test::shownTitle(*delegate.statusMenu()->actions()[0]), QStringLiteral("Capture & Ask (Ctrl+Shift+6)"));
}

// Follows each item to its receiver. The fake coordinator records its calls in order, so one
// comparison checks both the calls and their sequence.
TEST(TrayMenu, ItemsReachTheCoordinatorAndTheWindows)
{
    DelegateHarness harness;
    AppDelegate& delegate = harness.launch();
    QMenu& menu = *delegate.statusMenu();

    menu.actions()[0]->trigger();
    menu.actions()[1]->trigger();
    // The second action toggles: after the first trigger its title offers to hide, and the next
    // trigger calls hideOverlay() instead of showOverlay().
    EXPECT_EQ(test::shownTitle(*menu.actions()[1]), QStringLiteral("Hide Quick Chat"));
    menu.actions()[1]->trigger();
    EXPECT_EQ(harness.coordinator->calls, QStringList({u"startGlobalCapture"_s, u"showOverlay"_s, u"hideOverlay"_s}));

    menuItem(menu, QStringLiteral("Settings..."))->trigger();
    ASSERT_NE(harness.settingsWindow, nullptr);
    EXPECT_TRUE(harness.settingsWindow->visible);
    menuItem(menu, QStringLiteral("Welcome Guide..."))->trigger();
    ASSERT_NE(harness.welcomeGuide, nullptr);
    EXPECT_TRUE(harness.welcomeGuide->visible);
    // Opening the guide from the menu resets it to its first page even the first time.
    EXPECT_EQ(harness.welcomeGuide->resets, 1);
}

// The menu item captures even while the guide is visible, whereas the capture shortcut then goes
// to the guide, as a test further down checks.
TEST(TrayMenu, CaptureItemCapturesWhileTheWelcomeGuideIsOpen)
{
    DelegateHarness harness;
    AppDelegate& delegate = harness.launch();
    delegate.showWelcomeGuide();
    delegate.statusMenu()->actions()[0]->trigger();
    EXPECT_EQ(harness.coordinator->calls, QStringList({u"startGlobalCapture"_s}));
}

// Closing hides a window but keeps the object: the same pointer after the second opening shows
// that no new one was made.
TEST(TrayMenu, WindowsAreMadeOnceAndReopenedOnTheFirstPage)
{
    DelegateHarness harness;
    AppDelegate& delegate = harness.launch();
    delegate.showSettings();
    test::FakeSettingsWindow* first = harness.settingsWindow;
    first->close();
    delegate.showSettings();
    EXPECT_EQ(harness.settingsWindow, first);
    // Two shows on one object; the guide likewise counts two resets, one for each opening.
    EXPECT_EQ(first->shows, 2);

    delegate.showWelcomeGuide();
    test::FakeWelcomeGuide* guide = harness.welcomeGuide;
    guide->close();
    delegate.showWelcomeGuide();
    EXPECT_EQ(harness.welcomeGuide, guide);
    EXPECT_EQ(guide->resets, 2);
}

// Started by hand without a tray host, the application would have nothing to click on, so the
// guide opens once the patience has run out. A host that appears later still gets the icon.
TEST(NoTray, ByHandTheWelcomeGuideOpensOnceAndTheIconComesWithTheHost)
{
    DelegateHarness harness;
    // Host and patience are read at launch, so both are set before it. 300 ms leaves time to check
    // that nothing opens at first.
    harness.trayHostAtLaunch = false;
    harness.factories.trayHostPatience = std::chrono::milliseconds(300);
    testing::internal::CaptureStderr();
    AppDelegate& delegate = harness.launch();
    EXPECT_EQ(delegate.statusItem(), nullptr) << "no icon before a host is there";
    EXPECT_EQ(harness.welcomeGuide, nullptr) << "a tray host may still come";
    // The limit of ten seconds is only for slow machines; the wait ends as soon as the guide
    // exists.
    ASSERT_TRUE(QTest::qWaitFor([&harness] { return harness.welcomeGuide != nullptr; }, 10'000));
    EXPECT_TRUE(harness.welcomeGuide->visible);
    EXPECT_EQ(harness.welcomeGuide->resets, 1);
    EXPECT_EQ(delegate.activationPolicy(), ActivationPolicy::regular);

    harness.trayHost->change(true);
    // Fetched after the host has changed, so a second message caused by its arrival would be
    // counted too.
    const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());
    ASSERT_NE(delegate.statusItem(), nullptr);
    EXPECT_EQ(delegate.statusItem()->contextMenu(), delegate.statusMenu());
    EXPECT_EQ(log.count(u"no system tray"_s), 1) << log.toStdString();
}

// The counterpart for a start at login: the same missing host gives a line in the log but neither
// a window nor a regular activation policy.
TEST(NoTray, AtLoginNoWindowOpensAndTheLogSaysSoOnce)
{
    DelegateHarness harness;
    harness.trayHostAtLaunch = false;
    harness.factories.trayHostPatience = std::chrono::milliseconds(100);
    testing::internal::CaptureStderr();
    AppDelegate& delegate = harness.launch({}, AppDelegate::StartKind::atLogin);
    // Well past the patience.
    QTest::qWait(600);
    const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(harness.welcomeGuide, nullptr);
    EXPECT_EQ(delegate.activationPolicy(), ActivationPolicy::accessory);
    EXPECT_EQ(log.count(u"there is no system tray yet"_s), 1) << log.toStdString();
}

// The icon exists only while a host does. The host is there at launch, goes and returns; each
// change must take effect within the call to change().
TEST(NoTray, TheIconFollowsTheHostAsItGoesAndComesBack)
{
    DelegateHarness harness;
    harness.factories.trayHostPatience = std::chrono::milliseconds(100);
    AppDelegate& delegate = harness.launch();
    const QSystemTrayIcon* first = delegate.statusItem();
    ASSERT_NE(first, nullptr);
    harness.trayHost->change(false);
    EXPECT_EQ(delegate.statusItem(), nullptr);
    // Past the patience: a host that went is no reason for the guide.
    QTest::qWait(300);
    EXPECT_EQ(harness.welcomeGuide, nullptr);
    harness.trayHost->change(true);
    // Only presence and visibility are checked, not identity with the first icon, which was given
    // up when the host went.
    ASSERT_NE(delegate.statusItem(), nullptr);
    EXPECT_TRUE(delegate.statusItem()->isVisible());
}

// The host arrives at 100 ms, well before the patience of 500 ms ends, and must call off the guide
// that would have opened.
TEST(NoTray, AHostThatComesBeforeThePatienceEndsOpensNothing)
{
    DelegateHarness harness;
    harness.trayHostAtLaunch = false;
    harness.factories.trayHostPatience = std::chrono::milliseconds(500);
    harness.launch();
    // Fires only while an event loop runs, which is the qWait() below.
    QTimer::singleShot(100, [&harness] { harness.trayHost->change(true); });
    // Past the time the wait would have given up.
    QTest::qWait(800);
    EXPECT_EQ(harness.welcomeGuide, nullptr);
}

// The ordinary start: the harness has a tray host unless told otherwise, so the application stays
// in the background.
TEST(NoTray, WithATrayNoWindowOpensAtLaunch)
{
    DelegateHarness harness;
    AppDelegate& delegate = harness.launch();
    EXPECT_EQ(harness.welcomeGuide, nullptr);
    EXPECT_EQ(delegate.activationPolicy(), ActivationPolicy::accessory);
}

// One click on the tray icon. `menuOpens` says whether the delegate itself opens the menu, and
// `expectedCalls` what reaches the coordinator.
struct ClickCase {
    const char* name;
    QSystemTrayIcon::ActivationReason reason;
    Qt::KeyboardModifiers modifiers;
    bool overlayVisibleBefore;
    QStringList expectedCalls;
    bool menuOpens;
};

class TrayClickTest : public testing::TestWithParam<ClickCase> { };

TEST_P(TrayClickTest, ClickTogglesQuickChatOrOpensTheMenu)
{
    DelegateHarness harness;
    AppDelegate& delegate = harness.launch();
    // Set directly on the fake, so the preparation leaves no entry in the recorded calls.
    harness.coordinator->overlayVisible = GetParam().overlayVisibleBefore;
    delegate.handleStatusItemClick(GetParam().reason, GetParam().modifiers);
    EXPECT_EQ(harness.coordinator->calls, GetParam().expectedCalls);
    EXPECT_EQ(delegate.statusMenu()->isVisible(), GetParam().menuOpens);
    // Closes a menu that the click opened, so it does not stay up during the tests that follow.
    delegate.statusMenu()->hide();
}

// Only a plain left click depends on the overlay's state. With Ctrl it opens the menu and calls
// nothing. A right click expects no menu from the delegate, since the icon already carries it as
// its context menu.
INSTANTIATE_TEST_SUITE_P(Clicks, TrayClickTest,
    testing::Values(ClickCase {"leftClickShows", QSystemTrayIcon::Trigger, {}, false, {u"showOverlay"_s}, false},
        ClickCase {"leftClickHidesAVisibleOverlay", QSystemTrayIcon::Trigger, {}, true, {u"hideOverlay"_s}, false},
        ClickCase {"ctrlLeftClickOpensTheMenu", QSystemTrayIcon::Trigger, Qt::ControlModifier, false, {}, true},
        ClickCase {"rightClickLeavesTheMenuToTheTray", QSystemTrayIcon::Context, {}, false, {}, false},
        ClickCase {"middleClickDoesNothing", QSystemTrayIcon::MiddleClick, {}, false, {}, false}),
    test::CaseName());

// Two presses of the same shortcut must show and then hide, so the delegate has to look at the
// overlay's state on each press.
TEST(ShortcutCallbacks, QuickChatShortcutTogglesTheOverlay)
{
    DelegateHarness harness;
    harness.launch();
    harness.holders->press(TarnwickHotKeyPurpose::overlay);
    harness.holders->press(TarnwickHotKeyPurpose::overlay);
    harness.holders->press(TarnwickHotKeyPurpose::capture);
    EXPECT_EQ(harness.coordinator->calls, QStringList({u"showOverlay"_s, u"hideOverlay"_s, u"startGlobalCapture"_s}));
}

// While the guide is visible both shortcuts reach it as feedback, in the order pressed, and the
// coordinator hears nothing. Closing the guide gives them back to the coordinator.
TEST(ShortcutCallbacks, WelcomeGuideTakesBothShortcutsWhileVisible)
{
    DelegateHarness harness;
    AppDelegate& delegate = harness.launch();
    delegate.showWelcomeGuide();
    harness.holders->press(TarnwickHotKeyPurpose::capture);
    harness.holders->press(TarnwickHotKeyPurpose::overlay);
    EXPECT_TRUE(harness.coordinator->calls.isEmpty());
    EXPECT_EQ(harness.welcomeGuide->feedback,
        QList<TarnwickHotKeyPurpose>({TarnwickHotKeyPurpose::capture, TarnwickHotKeyPurpose::overlay}));

    // The guide object still exists after this, so what counts for the shortcuts is its
    // visibility.
    harness.welcomeGuide->close();
    harness.holders->press(TarnwickHotKeyPurpose::capture);
    EXPECT_EQ(harness.coordinator->calls, QStringList({u"startGlobalCapture"_s}));
}

// The holders keep their callbacks after the delegate is destroyed, so a callback must notice that
// its delegate is gone. There is no value to compare: the test passes when the press returns
// without a crash.
TEST(ShortcutCallbacks, CallbacksOfAGoneDelegateDoNothing)
{
    DelegateHarness harness;
    harness.launch();
    harness.delegate.reset();
    harness.holders->press(TarnwickHotKeyPurpose::overlay);
    SUCCEED();
}

// What else is open when the settings window closes, and the activation policy that must follow.
struct PolicyCase {
    const char* name;
    bool surfaceVisible;
    bool guideStaysOpen;
    ActivationPolicy expected;
};

class ActivationPolicyTest : public testing::TestWithParam<PolicyCase> { };

// Opening the settings makes the policy regular in every case; closing them returns it to
// accessory only when no other window remains.
TEST_P(ActivationPolicyTest, ClosingTheSettingsWindow)
{
    DelegateHarness harness;
    AppDelegate& delegate = harness.launch();
    EXPECT_EQ(delegate.activationPolicy(), ActivationPolicy::accessory);
    if (GetParam().guideStaysOpen)
        delegate.showWelcomeGuide();
    delegate.showSettings();
    EXPECT_EQ(delegate.activationPolicy(), ActivationPolicy::regular);
    // Set before the close, because the policy is worked out again while the window closes.
    harness.coordinator->mainWindowVisible = GetParam().surfaceVisible;
    harness.settingsWindow->close();
    EXPECT_EQ(delegate.activationPolicy(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Policies, ActivationPolicyTest,
    testing::Values(PolicyCase {"nothingElseVisible", false, false, ActivationPolicy::accessory},
        PolicyCase {"conversationVisible", true, false, ActivationPolicy::regular},
        PolicyCase {"welcomeGuideVisible", false, true, ActivationPolicy::regular}),
    test::CaseName());

// `preview` and `surface` are the values of the two environment variables; an empty optional
// leaves the variable unset, and an empty `expected` means no preview.
struct PreviewCase {
    const char* name;
    std::optional<QString> preview;
    std::optional<QString> surface;
    std::optional<AppDelegate::PreviewSurface> expected;
};

class PreviewSurfaceTest : public testing::TestWithParam<PreviewCase> { };

// Checks the choice twice: as the plain result of previewSurface(), and by what a launch with the
// same environment makes the coordinator load.
TEST_P(PreviewSurfaceTest, ChosenFromTheEnvironment)
{
    // Starts empty rather than from the process's own environment, so variables set on the machine
    // cannot change the result.
    QProcessEnvironment environment;
    if (GetParam().preview)
        environment.insert(QStringLiteral("TARNWICK_UI_PREVIEW"), *GetParam().preview);
    if (GetParam().surface)
        environment.insert(QStringLiteral("TARNWICK_UI_PREVIEW_SURFACE"), *GetParam().surface);
    EXPECT_EQ(AppDelegate::previewSurface(environment), GetParam().expected);

    DelegateHarness harness;
    harness.launch(environment);
    // No preview expects no call at all; otherwise exactly one load call, for the main window or
    // the overlay.
    const QStringList expectedCalls = !GetParam().expected                ? QStringList()
        : *GetParam().expected == AppDelegate::PreviewSurface::mainWindow ? QStringList({u"loadPreviewMainWindow"_s})
                                                                          : QStringList({u"loadPreviewOverlay"_s});
    EXPECT_EQ(harness.coordinator->calls, expectedCalls);
}

// Only the exact text "1" turns the preview on: "true" and "1 " do not. The surface is compared
// with regard to case, so "Main" falls back to the overlay just as an unset variable does.
INSTANTIATE_TEST_SUITE_P(Environment, PreviewSurfaceTest,
    testing::Values(PreviewCase {"absent", std::nullopt, std::nullopt, std::nullopt},
        PreviewCase {"notExactlyOne", QStringLiteral("true"), QStringLiteral("main"), std::nullopt},
        PreviewCase {"oneWithSpace", QStringLiteral("1 "), std::nullopt, std::nullopt},
        PreviewCase {"overlayByDefault", QStringLiteral("1"), std::nullopt, AppDelegate::PreviewSurface::overlay},
        PreviewCase {"otherSurface", QStringLiteral("1"), QStringLiteral("Main"), AppDelegate::PreviewSurface::overlay},
        PreviewCase {
            "mainWindow", QStringLiteral("1"), QStringLiteral("main"), AppDelegate::PreviewSurface::mainWindow}),
    test::CaseName());

// The window here is a plain widget the delegate knows nothing about, which shows that the
// shortcuts work across the application and not only in the delegate's own windows.
TEST(ApplicationShortcuts, WorkInTheApplicationsWindows)
{
    DelegateHarness harness;
    AppDelegate& delegate = harness.launch();
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    // Shortcuts are matched against the active window, so the key clicks must wait until the
    // window is really active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_NE(harness.settingsWindow, nullptr);
    EXPECT_TRUE(harness.settingsWindow->visible);

    // Watches the menu's own action, so the key must trigger the same item a click would.
    QSignalSpy quit(menuItem(*delegate.statusMenu(), QStringLiteral("Quit Tarnwick")), &QAction::triggered);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.count(), 1);
    // The settings window exists by now because the first shortcut opened it; quitting must end
    // its work exactly once.
    EXPECT_EQ(harness.settingsWindow->taskEnds, 1) << "the settings window's work ends before the loop does";
}

} // namespace
} // namespace tarnwick
