// The real settings window as the delegate makes it, shows it, reports into it and hears from it.
#include "app/AppFakes.h"
#include "app/settings/HotKeyRecorderButton.h"
#include "app/settings/KeyPresses.h"
#include "support/WidgetPictures.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::DelegateHarness;
using test::menuItem;

// What the recorder must produce for the Ctrl+Shift+K press in the recording test.
const TarnwickHotKey ctrlShiftK {40, TarnwickHotKey::commandModifier | TarnwickHotKey::shiftModifier};

// The settings windows on screen.
QWidgetList shownSettingsWindows()
{
    QWidgetList shown;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // A closed settings window may still exist as a hidden top-level widget, so visibility is
        // checked as well as the name.
        if (window->objectName() == u"settingsWindow"_s && window->isVisible())
            shown.append(window);
    }
    return shown;
}

// Runs the delegate with its real settings window while shortcut registration stays with the
// harness's fakes. A test must launch before it opens the window, because the window is opened
// through the delegate's tray menu.
class SettingsWindowInTheShell : public testing::Test {
protected:
    // With this factory emptied before launch, the delegate makes the real window instead of the
    // harness's fake one.
    SettingsWindowInTheShell() { harness.factories.makeSettingsWindowController = {}; }

    // Opens the window from the tray menu; it is then the active window.
    QWidget* openSettings()
    {
        menuItem(*harness.delegate->statusMenu(), u"Settings..."_s)->trigger();
        const QWidgetList shown = shownSettingsWindows();
        // Null covers no window, more than one window and a window that never became active.
        // Activation matters because a widget gets keyboard focus only in the active window.
        if (shown.size() != 1 || !QTest::qWaitForWindowActive(shown.first()))
            return nullptr;
        return shown.first();
    }

    template <typename T> static T* child(QWidget* window, const QString& objectName)
    {
        // findChild searches the whole tree under the window; a widget that is missing or of
        // another type is reported by its object name.
        T* found = window->findChild<T*>(objectName);
        EXPECT_NE(found, nullptr) << objectName.toStdString();
        return found;
    }

    static void settle()
    {
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }

    DelegateHarness harness;
};

TEST_F(SettingsWindowInTheShell, OpensFromTheMenuWithTheErrorsOfTheDelegate)
{
    // Taken before launch, so capture fails and overlay succeeds: one error label has text and the
    // other's row is hidden.
    harness.holders->hold(TarnwickHotKey::defaultCapture());
    AppDelegate& delegate = harness.launch();
    QWidget* window = openSettings();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), u"Tarnwick Settings"_s);
    EXPECT_EQ(delegate.activationPolicy(), ActivationPolicy::regular);
    EXPECT_EQ(child<QLabel>(window, u"shortcutErrorLabel"_s)->text(), u"Shortcut unavailable."_s);
    EXPECT_TRUE(child<QWidget>(window, u"overlayShortcutErrorLabelRow"_s)->isHidden());
    ::test::saveWidgetPicture(*window);

    // Ctrl+, in the window shows the same window again.
    child<QWidget>(window, u"stylePopup"_s)->setFocus();
    test::pressKey(Qt::Key_Comma, Qt::ControlModifier, test::xkey::comma);
    EXPECT_EQ(shownSettingsWindows(), QWidgetList({window}));
}

TEST_F(SettingsWindowInTheShell, ControlQQuitsOnceControlWAndEscapeClose)
{
    AppDelegate& delegate = harness.launch();
    // Watches the tray menu's own action, so the key press in the window must arrive at the same
    // Quit as a click in the menu.
    QSignalSpy quits(menuItem(*delegate.statusMenu(), u"Quit Tarnwick"_s), &QAction::triggered);
    QWidget* window = openSettings();
    ASSERT_NE(window, nullptr);
    child<QWidget>(window, u"customInstructionsView"_s)->setFocus();
    test::pressKey(Qt::Key_Q, Qt::ControlModifier, test::xkey::q);
    EXPECT_EQ(quits.count(), 1);
    EXPECT_TRUE(window->isVisible());

    const std::pair<Qt::Key, quint32> closeKeys[] = {{Qt::Key_W, test::xkey::w}, {Qt::Key_Escape, test::xkey::escape}};
    for (const auto& [key, keycode] : closeKeys) {
        // On the first pass the window is still open from above; on the second it was closed with
        // Ctrl+W. Getting the same pointer both times shows that closing hides the window and
        // reopening reuses it.
        ASSERT_EQ(openSettings(), window);
        EXPECT_EQ(delegate.activationPolicy(), ActivationPolicy::regular);
        child<QWidget>(window, u"stylePopup"_s)->setFocus();
        test::pressKey(key, key == Qt::Key_W ? Qt::ControlModifier : Qt::NoModifier, keycode);
        EXPECT_FALSE(window->isVisible());
        // The program is a regular one only while the window is shown and goes back to accessory
        // when it closes.
        EXPECT_EQ(delegate.activationPolicy(), ActivationPolicy::accessory);
    }
    // Still the one quit from Ctrl+Q: closing the window must not count as quitting.
    EXPECT_EQ(quits.count(), 1);
}

TEST_F(SettingsWindowInTheShell, RecordingLetsGoOfTheGlobalShortcutsUntilItEnds)
{
    harness.launch();
    const std::map<TarnwickHotKeyPurpose, TarnwickHotKey> defaults {
        {TarnwickHotKeyPurpose::capture, TarnwickHotKey::defaultCapture()},
        {TarnwickHotKeyPurpose::overlay, TarnwickHotKey::defaultOverlay()}};
    // Maps each purpose to the shortcut registered for it now, so an empty map means that both are
    // released.
    EXPECT_EQ(harness.holders->held, defaults);
    QWidget* window = openSettings();
    ASSERT_NE(window, nullptr);
    auto* captureRecorder = child<HotKeyRecorderButton>(window, u"shortcutButton"_s);
    auto* overlayRecorder = child<HotKeyRecorderButton>(window, u"overlayShortcutButton"_s);

    // Both shortcuts go, not just the one being recorded; otherwise pressing a registered
    // combination could trigger its action instead of being recorded.
    QTest::mouseClick(captureRecorder, Qt::LeftButton);
    EXPECT_TRUE(harness.holders->held.empty());
    // A change saved elsewhere meanwhile registers nothing yet.
    TarnwickSettings settings = harness.store.load();
    // A settings change normally registers both shortcuts on a later loop turn, so the empty map
    // after settling shows that recording holds this back.
    settings.chatFontSize = 16;
    harness.store.save(settings);
    harness.store.notifyDidChange();
    settle();
    EXPECT_TRUE(harness.holders->held.empty());
    // Moving to the other recorder goes on recording.
    QTest::mouseClick(overlayRecorder, Qt::LeftButton);
    ASSERT_TRUE(overlayRecorder->isRecording());
    EXPECT_TRUE(harness.holders->held.empty());

    // Escape ends the recording without a new choice, and both shortcuts are back at once, with no
    // loop turn needed.
    test::pressKey(Qt::Key_Escape, Qt::NoModifier, test::xkey::escape);
    EXPECT_EQ(harness.holders->held, defaults);

    QTest::mouseClick(captureRecorder, Qt::LeftButton);
    EXPECT_TRUE(harness.holders->held.empty());
    // A recorded combination is saved as a settings change, whose registration is queued, so this
    // path has to settle before the check.
    test::pressKey(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, test::xkey::k);
    settle();
    EXPECT_EQ(harness.holders->held,
        (std::map<TarnwickHotKeyPurpose, TarnwickHotKey> {{TarnwickHotKeyPurpose::capture, ctrlShiftK},
            {TarnwickHotKeyPurpose::overlay, defaults.at(TarnwickHotKeyPurpose::overlay)}}));
}

TEST_F(SettingsWindowInTheShell, ClosingTheWindowWhileRecordingTakesTheShortcutsBack)
{
    harness.launch();
    QWidget* window = openSettings();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(child<HotKeyRecorderButton>(window, u"overlayShortcutButton"_s), Qt::LeftButton);
    EXPECT_TRUE(harness.holders->held.empty());
    // No key ends the recording here, so the close itself must do it; otherwise both shortcuts
    // would stay released with no window left to bring them back.
    window->close();
    EXPECT_EQ(harness.holders->held.size(), 2U);
}

} // namespace
} // namespace tarnwick
