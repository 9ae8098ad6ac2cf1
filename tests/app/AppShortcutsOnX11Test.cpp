// The delegate with its real shortcut services, tray item and settings window on the session's X
// server.
#include "app/AppFakes.h"
#include "app/settings/HotKeyRecorderButton.h"
#include "app/settings/KeyPresses.h"
#include "platform/hotkeys/OtherXClient.h"
#include "support/TestFiles.h"
#include "support/WidgetPictures.h"
#include "support/Xdotool.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::DelegateHarness;
using test::LockState;
using test::OtherXClient;
using test::xdotool;

// Upper bound for waits on the X server and the event loop. A wait ends as soon as its condition
// holds, so a passing test rarely comes near it.
constexpr int livenessLimitMs = 10'000;
constexpr quint16 xCtrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
constexpr xcb_keycode_t twoKeycode = 11;
constexpr xcb_keycode_t sixKeycode = 15;
constexpr xcb_keycode_t spaceKeycode = 65;
// Settings number keys differently from X: the 6 key is 0x16 here but keycode 15 in a grab.
// commandModifier corresponds to Ctrl, so this is the combination that xCtrlShift with sixKeycode
// grabs.
const TarnwickHotKey ctrlShift6 {0x16, TarnwickHotKey::commandModifier | TarnwickHotKey::shiftModifier};

class AppOnX11Test : public testing::Test {
protected:
    // Grabs and xdotool need a real X server; a fatal failure here keeps the test body from
    // running.
    void SetUp() override { ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s); }
    // Lock state belongs to the server, not to this process, so it would carry over into the next
    // test.
    void TearDown() override { test::setLockState({}); }

    // Compares the whole list since launch, so an extra or misordered call makes the wait run out
    // and return false.
    bool waitForCalls(const QStringList& calls)
    {
        return QTest::qWaitFor([&] { return harness.coordinator->calls == calls; }, livenessLimitMs);
    }

    // With true, the harness leaves makeHotKeyService empty, so the delegate makes its own
    // services and takes real key grabs.
    DelegateHarness harness {true};
};

class QuickChatShortcutTest : public AppOnX11Test, public testing::WithParamInterface<LockState> { };

TEST_P(QuickChatShortcutTest, ShowsAndHidesTheOverlay)
{
    AppDelegate& delegate = harness.launch();
    // Set after launch, when the grabs already exist. X matches a grab's modifiers exactly and Num
    // Lock adds a bit to them, so a grab for plain Ctrl+Shift alone would miss the press.
    ASSERT_TRUE(test::setLockState(GetParam()));

    ASSERT_EQ(xdotool(u"key ctrl+shift+space"_s), 0);
    ASSERT_TRUE(waitForCalls({u"showOverlay"_s}));
    // The second menu item follows the overlay: the fake's visibility callback has to reach the
    // delegate for the title to change.
    EXPECT_EQ(test::shownTitle(*delegate.statusMenu()->actions()[1]), u"Hide Quick Chat"_s);

    ASSERT_EQ(xdotool(u"key ctrl+shift+space"_s), 0);
    ASSERT_TRUE(waitForCalls({u"showOverlay"_s, u"hideOverlay"_s}));
    EXPECT_EQ(test::shownTitle(*delegate.statusMenu()->actions()[1]), u"Quick Chat (Ctrl+Shift+Space)"_s);

    ASSERT_EQ(xdotool(u"key ctrl+shift+2"_s), 0);
    EXPECT_TRUE(waitForCalls({u"showOverlay"_s, u"hideOverlay"_s, u"startGlobalCapture"_s}));
}

INSTANTIATE_TEST_SUITE_P(NumLock, QuickChatShortcutTest,
    testing::Values(LockState {false, false}, LockState {false, true}),
    [](const testing::TestParamInfo<LockState>& row) { return row.param.numLock ? "on" : "off"; });

TEST_F(AppOnX11Test, StoredShortcutHeldByAnotherProgramAtLaunchStaysStored)
{
    TarnwickSettings settings = harness.store.load();
    settings.captureHotKey = ctrlShift6;
    harness.store.save(settings);
    QFile file(harness.store.settingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes before launch are the baseline; comparing them later catches a rewrite that would
    // load as equal settings.
    const QByteArray stored = file.readAll();
    file.close();

    OtherXClient holder;
    // X gives a key combination to one client at a time, so taking it before launch makes the
    // delegate's own grab fail.
    ASSERT_TRUE(holder.grabKey(sixKeycode, xCtrlShift));
    AppDelegate& delegate = harness.launch();
    QTest::qWait(50);

    EXPECT_EQ(delegate.captureHotKeyRegistrationError(), u"Shortcut unavailable."_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored) << "nothing was written back";
    OtherXClient other;
    // Grabbing from a further client probes who holds what: success means Ctrl+Shift+2 is free,
    // and the refusal below means Ctrl+Shift+Space is taken.
    EXPECT_TRUE(other.grabKey(twoKeycode, xCtrlShift)) << "the default was not taken instead";
    EXPECT_FALSE(other.grabKey(spaceKeycode, xCtrlShift)) << "the other shortcut is registered";
}

TEST_F(AppOnX11Test, ChosenShortcutHeldByAnotherProgramIsReplacedByThePreviousOne)
{
    // Launching first gives the delegate a working default shortcut to fall back on.
    AppDelegate& delegate = harness.launch();
    OtherXClient holder;
    ASSERT_TRUE(holder.grabKey(sixKeycode, xCtrlShift));

    TarnwickSettings settings = harness.store.load();
    settings.captureHotKey = ctrlShift6;
    harness.store.save(settings);
    harness.store.notifyDidChange();
    // The save above stored Ctrl+Shift+6, so reading the default again shows that the delegate
    // wrote the previous shortcut back.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return harness.store.load().captureHotKey == TarnwickHotKey::defaultCapture(); }, livenessLimitMs));
    QTest::qWait(50);
    EXPECT_EQ(delegate.captureHotKeyRegistrationError(), u"Shortcut unavailable. Restored previous shortcut."_s);

    // Shows that the grab itself is back, not just the stored value.
    ASSERT_EQ(xdotool(u"key ctrl+shift+2"_s), 0);
    EXPECT_TRUE(waitForCalls({u"startGlobalCapture"_s}));
}

TEST_F(AppOnX11Test, TrayIconSitsInTheTrayAndARightClickOpensTheMenu)
{
    AppDelegate& delegate = harness.launch();
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    // Docked: the tray host has placed the icon's window.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // An icon not yet placed can report an empty rectangle or one at the origin, and
            // clicking its centre would miss it.
            const QRect geometry = delegate.statusItem()->geometry();
            return !geometry.isEmpty() && geometry.topLeft() != QPoint();
        },
        livenessLimitMs));
    const QPoint centre = delegate.statusItem()->geometry().center();

    ASSERT_EQ(xdotool(u"mousemove %1 %2 click 3"_s.arg(centre.x()).arg(centre.y())), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.statusMenu()->isVisible(); }, livenessLimitMs));
    EXPECT_EQ(test::shownTitle(*delegate.statusMenu()->actions()[0]), u"Capture & Ask (Ctrl+Shift+2)"_s);
    // Button 3 must open the menu without also doing what a left click does.
    EXPECT_TRUE(harness.coordinator->calls.isEmpty());
    ::test::saveWidgetPicture(*delegate.statusMenu());
    // An open popup menu grabs the pointer and would swallow the next click.
    delegate.statusMenu()->hide();

    ASSERT_EQ(xdotool(u"mousemove %1 %2 click 1"_s.arg(centre.x()).arg(centre.y())), 0);
    EXPECT_TRUE(waitForCalls({u"showOverlay"_s}));
}

// The real settings window, recording shortcuts while the delegate holds its key grabs.
class SettingsOnX11 : public AppOnX11Test {
protected:
    // An empty factory makes the delegate build its own window, so harness.settingsWindow stays
    // null and the window has to be looked up.
    SettingsOnX11() { harness.factories.makeSettingsWindowController = {}; }

    // Shows the settings window through the delegate and waits until it has the keyboard.
    QWidget* openSettings()
    {
        // Needs a launched delegate. The result is null when no visible window has the object name
        // or when it does not become active in time.
        harness.delegate->showSettings();
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (window->objectName() == u"settingsWindow"_s && window->isVisible())
                return QTest::qWaitForWindowActive(window) ? window : nullptr;
        }
        return nullptr;
    }
};

TEST_F(SettingsOnX11, RecordingAShortcutHeldByAnotherClientRestoresThePreviousOne)
{
    AppDelegate& delegate = harness.launch();
    OtherXClient holder;
    ASSERT_TRUE(holder.grabKey(sixKeycode, xCtrlShift));
    QWidget* window = openSettings();
    ASSERT_NE(window, nullptr);
    auto* recorder = window->findChild<HotKeyRecorderButton*>(u"shortcutButton"_s);
    auto* error = window->findChild<QLabel*>(u"shortcutErrorLabel"_s);
    ASSERT_TRUE(recorder && error);

    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    // Another client holds the keys, so the X server would give them to it: the press comes as
    // the window would get it.
    test::pressKey(Qt::Key_AsciiCircum, Qt::ControlModifier | Qt::ShiftModifier, sixKeycode);
    ASSERT_FALSE(recorder->isRecording());

    const QString restored = u"Shortcut unavailable. Restored previous shortcut."_s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return error->isVisible() && error->text() == restored; }, livenessLimitMs));
    // Putting the old shortcut back is itself a successful registration; the pause gives late
    // events a chance to wipe the message.
    QTest::qWait(50);
    EXPECT_EQ(error->text(), restored) << "a later registration did not clear it";
    EXPECT_EQ(delegate.captureHotKeyRegistrationError(), restored);
    EXPECT_EQ(recorder->text(), u"Ctrl+Shift+2"_s);
    // A fresh store reads the file, so the check does not depend on what harness.store has in
    // memory.
    EXPECT_EQ(
        TarnwickSettingsStore(harness.store.settingsFilePath()).load().captureHotKey, TarnwickHotKey::defaultCapture());
    // 19 is the settings code of the default capture key, the 2 of Ctrl+Shift+2.
    EXPECT_TRUE(test::readFile(harness.store.settingsFilePath()).contains("captureHotKeyCode=19"))
        << test::readFile(harness.store.settingsFilePath()).toStdString();
    ::test::saveWidgetPicture(*window);

    ASSERT_EQ(xdotool(u"key ctrl+shift+2"_s), 0);
    EXPECT_TRUE(waitForCalls({u"startGlobalCapture"_s}));
}

TEST_F(SettingsOnX11, WhileRecordingTheRecorderGetsTheKeysOfTheApplicationsShortcuts)
{
    harness.launch();
    QWidget* window = openSettings();
    ASSERT_NE(window, nullptr);
    auto* recorder = window->findChild<HotKeyRecorderButton*>(u"overlayShortcutButton"_s);
    ASSERT_NE(recorder, nullptr);

    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    // Sent through the X server, so a capture grab still in place would take the press and
    // recording would not end.
    ASSERT_EQ(xdotool(u"key ctrl+shift+2"_s), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->isRecording(); }, livenessLimitMs))
        << "the capture shortcut's grab took the keys";
    QTest::qWait(50);
    // The pause would let a stray capture call arrive before the list is checked.
    EXPECT_TRUE(harness.coordinator->calls.isEmpty());
    // Both shortcuts cannot be one combination: the previous one comes back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->text() == u"Ctrl+Shift+Space"_s; }, livenessLimitMs));

    // The grabs are back once recording has ended, on a later loop turn: press until one reaches
    // them (a press before that goes to the settings window and does nothing).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Presses only while nothing has been recorded, since a second press that reached the
            // grab would hide the overlay again. The 200 ms gives each press time to arrive.
            if (harness.coordinator->calls.isEmpty()) {
                xdotool(u"key ctrl+shift+space"_s);
                QTest::qWait(200);
            }
            return !harness.coordinator->calls.isEmpty();
        },
        livenessLimitMs));
    // Checks just the first call, as a late extra press may have added hideOverlay after it.
    EXPECT_EQ(harness.coordinator->calls.first(), u"showOverlay"_s);
}

} // namespace
} // namespace tarnwick
