#pragma once

#include "app/welcome/WelcomeGuideWindowController.h"
#include "model/TarnwickSettingsStore.h"
#include "platform/permission/ScreenRecordingPermissionProviding.h"
#include "support/XKeycodes.h"

#include <QEvent>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tarnwick::test {

// A permission answered from its fields; "Grant" is counted and may grant it.
class FakeScreenRecordingPermission final : public ScreenRecordingPermissionProviding {
public:
    bool hasPermission() const override;
    bool hasSystemSettings() const override { return hasSettings; }
    bool openSystemSettings() override;

    bool granted = true;
    // Whether the desktop has a setting for the permission (X11 has none).
    bool hasSettings = true;
    // What openSystemSettings() answers.
    bool opens = false;
    // The user grants the permission in the settings that open.
    bool grantWhenOpened = false;
    mutable int permissionChecks = 0;
    int openRequests = 0;
};

// A welcome guide over a throw-away settings file, a fake permission and a keyboard whose held
// modifiers the test sets.
class WelcomeGuideFixture {
public:
    WelcomeGuideFixture();
    virtual ~WelcomeGuideFixture();

    // A guide over `store` with a fake permission (`permission`), held in `guide` while its owner
    // keeps it. `platformName` stands for Qt's platform plugin; the held modifiers come from
    // `heldModifiers` unless `keyboardModifiers` reads them from elsewhere.
    std::unique_ptr<WelcomeGuideWindowController> makeGuide(TarnwickSettingsStore& store,
        const QString& platformName = QStringLiteral("xcb"),
        std::function<Qt::KeyboardModifiers()> keyboardModifiers = {});
    // A guide over `settingsStore` that the fixture owns (`controller`).
    void makeController(const QString& platformName = QStringLiteral("xcb"),
        std::function<Qt::KeyboardModifiers()> keyboardModifiers = {});
    // Opens the guide as the application does (first page, nothing lit) and waits until it is the
    // active window.
    void openGuide();

    // The page on screen: "shortcutsPage" or "permissionsPage".
    QString currentPage() const;
    QWidget* currentPageWidget() const;
    template <typename T> T* find(const char* objectName) const
    {
        T* child = currentPageWidget()->findChild<T*>(QString::fromUtf8(objectName));
        EXPECT_NE(child, nullptr) << objectName;
        return child;
    }
    // The titles of a shortcut row's keycaps, and those of them drawn as pressed.
    QStringList keycapTitles(const char* row) const;
    QStringList litKeycaps(const char* row) const;
    // Clicks Continue and waits until the cross-fade has shown the permissions page.
    void turnToPermissionsPage();

    // Presses and releases a key in the focused window as X11 delivers it: a modifier key changes
    // the held modifiers first, every other key carries them. Answers whether the key was
    // swallowed before the window's own key handling.
    bool press(Qt::Key key, quint32 xKeycode, bool autoRepeat = false);
    bool release(Qt::Key key, quint32 xKeycode, bool autoRepeat = false);

    // Saves settings as the settings window does and lets the guide hear of it.
    void saveSettings(const std::function<void(TarnwickSettings&)>& change);
    // Lets queued deliveries and deferred deletions run.
    static void settle();

    QTemporaryDir folder;
    TarnwickSettingsStore settingsStore;
    Qt::KeyboardModifiers heldModifiers;
    // X keycodes of the keys the faked keyboard has let go of; every other key reads as down.
    QSet<quint32> releasedKeycodes;
    FakeScreenRecordingPermission* permission = nullptr;
    // What the guides made from now on say under a shortcut; nothing when empty.
    std::function<std::optional<QString>(TarnwickHotKeyPurpose)> shortcutNotice;
    std::unique_ptr<WelcomeGuideWindowController> controller;
    WelcomeGuideWindowController* guide = nullptr;
    int closeCount = 0;

private:
    // Marks the modifier of `key` (if it is one) held or not; answers the modifiers from before.
    Qt::KeyboardModifiers holdModifierOf(Qt::Key key, bool held);
    // Sends a key event to the focused widget; answers whether it was accepted.
    static bool sendKey(
        QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 xKeycode, bool autoRepeat);
};

} // namespace tarnwick::test
