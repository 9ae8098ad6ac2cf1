// The guide opened by the shell, with the shell's real shortcut grabs on the session's X server
// and the keys pressed with xdotool.
#include "WelcomeGuideFixture.h"
#include "app/AppFakes.h"
#include "support/Xdotool.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::xdotool;

// Milliseconds a wait may take before it counts as failed.
constexpr int liveness = 10000;
// Long enough for a shortcut the shell would act on to have reached it.
constexpr int settleMs = 300;

// The harness is a member of this class, so it is destroyed before the fixture base whose members
// the guide's callbacks use.
class WelcomeGuideInTheShell : public test::WelcomeGuideFixture, public testing::Test {
protected:
    WelcomeGuideInTheShell()
    {
        // The shell gets its guide through makeGuide(), which points `guide` and `permission` at
        // it while `controller` stays empty. Passing the real modifier query also leaves the faked
        // key state out of the options.
        harness.factories.makeWelcomeGuideWindowController = [this](TarnwickSettingsStore& store) {
            return makeGuide(store, u"xcb"_s, &QGuiApplication::queryKeyboardModifiers);
        };
    }
    // The X server outlives the test, so keys left down by a failed assertion would leak into the
    // next one.
    ~WelcomeGuideInTheShell() override { xdotool(u"keyup ctrl shift 2 space"_s); }

    // The shell running, its guide opened from the menu and active.
    void openFromTheShell()
    {
        harness.launch().showWelcomeGuide();
        // Still null if the shell made its guide without the factory above.
        ASSERT_NE(guide, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(guide->window()));
    }

    bool waitForLit(const char* row, const QStringList& titles)
    {
        // Compares the whole list, so an extra lit keycap fails as well; an empty list waits for
        // the row to go dark.
        return QTest::qWaitFor([&] { return litKeycaps(row) == titles; }, liveness);
    }

    test::DelegateHarness harness {true};
};

TEST_F(WelcomeGuideInTheShell, AQuickPressGoesDarkAfterRelease)
{
    openFromTheShell();
    ASSERT_EQ(xdotool(u"key ctrl+shift+2"_s), 0);
    // A fixed wait, because the checks below expect nothing to happen and would pass at once,
    // before the keys had arrived.
    QTest::qWait(settleMs);
    EXPECT_TRUE(litKeycaps("captureShortcutRow").isEmpty());
    EXPECT_TRUE(harness.coordinator->calls.isEmpty()) << harness.coordinator->calls.join(u' ').toStdString();
    EXPECT_TRUE(guide->isWindowVisible());
}

// One shortcut held down and let go. `keys` is a chord joined by plus signs, `release` lists the
// same keys separated by spaces, and `otherLit` holds the modifiers that the other row shares.
struct HeldShortcut {
    const char* name;
    const char* keys;
    const char* row;
    QStringList lit;
    const char* otherRow;
    QStringList otherLit;
    // The order of the releases.
    const char* release;
};

void PrintTo(const HeldShortcut& held, std::ostream* out)
{
    *out << held.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base.
class WelcomeGuideHeldShortcut : public WelcomeGuideInTheShell, public testing::WithParamInterface<HeldShortcut> { };

TEST_P(WelcomeGuideHeldShortcut, LightsItsKeycapsUntilReleasedAndActsOnNothing)
{
    const HeldShortcut& held = GetParam();
    openFromTheShell();
    ASSERT_EQ(xdotool(u"keydown "_s + QString::fromLatin1(held.keys)), 0);
    EXPECT_TRUE(waitForLit(held.row, held.lit)) << litKeycaps(held.row).join(u' ').toStdString();
    // For ctrl+shift+2 the Quick Chat row shows Ctrl and Shift but not Space, which is not down.
    EXPECT_EQ(litKeycaps(held.otherRow), held.otherLit);
    ASSERT_EQ(xdotool(u"keyup "_s + QString::fromLatin1(held.release)), 0);
    EXPECT_TRUE(waitForLit(held.row, {})) << litKeycaps(held.row).join(u' ').toStdString();
    EXPECT_TRUE(litKeycaps(held.otherRow).isEmpty());
    // Leaves time for an action that would come only after the release.
    QTest::qWait(settleMs);
    EXPECT_TRUE(harness.coordinator->calls.isEmpty()) << harness.coordinator->calls.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, WelcomeGuideHeldShortcut,
    testing::Values(HeldShortcut {"Capture", "ctrl+shift+2", "captureShortcutRow", {u"Ctrl"_s, u"Shift"_s, u"2"_s},
                        "overlayShortcutRow", {u"Ctrl"_s, u"Shift"_s}, "2 shift ctrl"},
        // While 2 is held the grab holds the keyboard: the modifiers' releases never reach the
        // guide's window, only the keyboard's state tells of them.
        HeldShortcut {"CaptureModifiersReleasedFirst", "ctrl+shift+2", "captureShortcutRow",
            {u"Ctrl"_s, u"Shift"_s, u"2"_s}, "overlayShortcutRow", {u"Ctrl"_s, u"Shift"_s}, "shift ctrl 2"},
        HeldShortcut {"QuickChat", "ctrl+shift+space", "overlayShortcutRow", {u"Ctrl"_s, u"Shift"_s, u"Space"_s},
            "captureShortcutRow", {u"Ctrl"_s, u"Shift"_s}, "space shift ctrl"}),
    test::caseName<HeldShortcut>);

TEST_F(WelcomeGuideInTheShell, OnThePermissionsPageTheShortcutsDoNothing)
{
    openFromTheShell();
    turnToPermissionsPage();
    // Presses both shortcuts, since neither may act, turn the page or close the guide.
    ASSERT_EQ(xdotool(u"key ctrl+shift+2 ctrl+shift+space"_s), 0);
    QTest::qWait(settleMs);
    EXPECT_EQ(currentPage(), u"permissionsPage"_s);
    EXPECT_TRUE(harness.coordinator->calls.isEmpty()) << harness.coordinator->calls.join(u' ').toStdString();
    EXPECT_TRUE(guide->isWindowVisible());
}

TEST_F(WelcomeGuideInTheShell, TypingIntoAnotherWindowOfTheApplicationReachesIt)
{
    openFromTheShell();
    QWidget composerWindow;
    auto* composer = new QLineEdit(&composerWindow);
    (new QVBoxLayout(&composerWindow))->addWidget(composer);
    // Puts the window 20 pixels below the guide so that the two don't overlap.
    composerWindow.move(guide->window()->geometry().bottomLeft() + QPoint(0, 20));
    composerWindow.show();
    composerWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&composerWindow));
    composer->setFocus();
    // With the guide hidden, the typing below would prove nothing.
    ASSERT_TRUE(guide->isWindowVisible());

    // These are the shortcuts' own keys without modifiers, the ones the guide lights and swallows
    // in its own window; "2 2" shows that none was lost.
    ASSERT_EQ(xdotool(u"key --delay 20 2 space 2"_s), 0);
    EXPECT_TRUE(QTest::qWaitFor([composer] { return composer->text() == u"2 2"_s; }, liveness))
        << composer->text().toStdString();
    EXPECT_TRUE(litKeycaps("captureShortcutRow").isEmpty());
    EXPECT_TRUE(litKeycaps("overlayShortcutRow").isEmpty());
}

TEST_F(WelcomeGuideInTheShell, ClosingTheGuideReturnsTheShellToTheTrayOnly)
{
    AppDelegate& delegate = harness.launch();
    delegate.showWelcomeGuide();
    ASSERT_TRUE(QTest::qWaitForWindowActive(guide->window()));
    EXPECT_EQ(delegate.activationPolicy(), ActivationPolicy::regular);
    guide->close();
    // Checked with no event processing in between, so the policy must have changed by the time
    // close() returns.
    EXPECT_EQ(delegate.activationPolicy(), ActivationPolicy::accessory);
    // The shortcuts act again once the guide is gone.
    ASSERT_EQ(xdotool(u"key ctrl+shift+2"_s), 0);
    // The same chord leaves this list empty while the guide is open. Comparing with a one-entry
    // list also fails on any call made earlier.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return harness.coordinator->calls == QStringList {u"startGlobalCapture"_s}; }, liveness));
}

} // namespace
} // namespace tarnwick
