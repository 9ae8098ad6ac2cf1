#pragma once

#include "app/AppDelegate.h"
#include "model/TarnwickSettingsStore.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <set>

namespace tarnwick::test {

// Records what the shell asks of the surfaces; the overlay's visibility follows show and hide.
class FakeCoordinator final : public ConversationCoordinating {
public:
    void startGlobalCapture() override { calls.append(QStringLiteral("startGlobalCapture")); }
    void showOverlay() override;
    void hideOverlay() override;
    bool isOverlayVisible() const override { return overlayVisible; }
    bool hasVisibleSurfaces() const override { return overlayVisible || mainWindowVisible; }
    void loadPreviewMainWindow() override { calls.append(QStringLiteral("loadPreviewMainWindow")); }
    void loadPreviewOverlay() override { calls.append(QStringLiteral("loadPreviewOverlay")); }
    void setOnOverlayVisibilityChanged(std::function<void()> callback) override
    {
        onOverlayVisibilityChanged = callback;
    }

    QStringList calls;
    bool overlayVisible = false;
    bool mainWindowVisible = false;
    std::function<void()> onOverlayVisibilityChanged;
};

// Which shortcuts other programs hold, shared by the fake services of one test.
struct FakeShortcutHolders {
    std::set<std::pair<quint32, quint32>> unavailable;
    QList<QPair<TarnwickHotKeyPurpose, TarnwickHotKey>> registrations;
    // What each purpose holds now.
    std::map<TarnwickHotKeyPurpose, TarnwickHotKey> held;
    std::map<TarnwickHotKeyPurpose, std::function<void()>> onPressed;
    // What the desktop says about each shortcut, and how a service announces a change of it.
    std::map<TarnwickHotKeyPurpose, HotKeyNotice> notices;
    std::map<TarnwickHotKeyPurpose, std::function<void()>> onNoticeChanged;

    // The shortcut of `purpose` as if pressed: its callback, on the loop turn it is called on.
    void press(TarnwickHotKeyPurpose purpose) { onPressed.at(purpose)(); }

    void hold(const TarnwickHotKey& hotKey) { unavailable.insert({hotKey.keyCode, hotKey.modifierFlags}); }
    void free(const TarnwickHotKey& hotKey) { unavailable.erase({hotKey.keyCode, hotKey.modifierFlags}); }
};

class FakeHotKeyService final : public HotKeyRegistering {
public:
    FakeHotKeyService(TarnwickHotKeyPurpose purpose, std::shared_ptr<FakeShortcutHolders> holders)
        : m_purpose(purpose),
          m_holders(std::move(holders))
    {
    }
    bool registerHotKey(const TarnwickHotKey& hotKey) override;
    void unregisterHotKey() override { m_holders->held.erase(m_purpose); }
    std::optional<HotKeyNotice> notice() const override
    {
        const auto found = m_holders->notices.find(m_purpose);
        return found == m_holders->notices.end() ? std::nullopt : std::optional(found->second);
    }
    void setOnNoticeChanged(std::function<void()> onNoticeChanged) override
    {
        m_holders->onNoticeChanged[m_purpose] = std::move(onNoticeChanged);
    }

private:
    TarnwickHotKeyPurpose m_purpose;
    std::shared_ptr<FakeShortcutHolders> m_holders;
};

class FakeSettingsWindow final : public SettingsWindowControlling {
public:
    void showWindow() override
    {
        visible = true;
        ++shows;
    }
    bool isWindowVisible() const override { return visible; }
    void setOnClose(std::function<void()> callback) override { onClose = std::move(callback); }
    void setScreenshotShortcutRegistrationError(const std::optional<QString>& error) override
    {
        screenshotErrors.append(error);
    }
    void setOverlayShortcutRegistrationError(const std::optional<QString>& error) override
    {
        overlayErrors.append(error);
    }
    void setScreenshotShortcutNotice(const std::optional<QString>& notice) override
    {
        screenshotNotices.append(notice);
    }
    void setOverlayShortcutNotice(const std::optional<QString>& notice) override { overlayNotices.append(notice); }
    void setOnShortcutRecordingChanged(std::function<void(bool)> callback) override
    {
        onShortcutRecordingChanged = std::move(callback);
    }
    // Tasks end at once.
    void endTasks(std::function<void()> ended) override
    {
        ++taskEnds;
        ended();
    }
    // Closing runs onClose while the window is still on screen.
    void close();

    bool visible = false;
    int shows = 0;
    int taskEnds = 0;
    std::function<void()> onClose;
    std::function<void(bool)> onShortcutRecordingChanged;
    QList<std::optional<QString>> screenshotErrors;
    QList<std::optional<QString>> overlayErrors;
    QList<std::optional<QString>> screenshotNotices;
    QList<std::optional<QString>> overlayNotices;
};

class FakeWelcomeGuide final : public WelcomeGuideWindowControlling {
public:
    void showWindow() override { visible = true; }
    bool isWindowVisible() const override { return visible; }
    void setOnClose(std::function<void()> callback) override { onClose = std::move(callback); }
    void showShortcutFeedback(TarnwickHotKeyPurpose purpose) override { feedback.append(purpose); }
    void resetToFirstPage() override { ++resets; }
    void close();

    bool visible = false;
    int resets = 0;
    std::function<void()> onClose;
    QList<TarnwickHotKeyPurpose> feedback;
};

// A tray host that a test brings and takes away.
class FakeTrayHostWatch final : public TrayHostWatching {
public:
    explicit FakeTrayHostWatch(bool hostAtStart) : host(hostAtStart) { }

    bool hasHost() const override { return host; }
    void setOnHostsChanged(std::function<void()> callback) override { onHostsChanged = std::move(callback); }
    // A host comes (true) or the last one goes (false).
    void change(bool hostThere)
    {
        host = hostThere;
        onHostsChanged();
    }

    bool host;
    std::function<void()> onHostsChanged;
};

// A delegate over a settings file of its own, with fakes for everything around it. The fakes
// stay reachable through the raw pointers once the delegate has made them.
class DelegateHarness {
public:
    explicit DelegateHarness(bool realShortcuts = false);

    AppDelegate& launch(
        const QProcessEnvironment& environment = {}, AppDelegate::StartKind startKind = AppDelegate::StartKind::byHand);

    QTemporaryDir folder;
    TarnwickSettingsStore store;
    std::shared_ptr<FakeShortcutHolders> holders = std::make_shared<FakeShortcutHolders>();
    FakeCoordinator* coordinator = nullptr;
    FakeSettingsWindow* settingsWindow = nullptr;
    FakeWelcomeGuide* welcomeGuide = nullptr;
    // Whether the tray host is there at launch.
    bool trayHostAtLaunch = true;
    FakeTrayHostWatch* trayHost = nullptr;
    AppDelegate::Factories factories;
    std::unique_ptr<AppDelegate> delegate;
};

// A menu item's title as the menu shows it (a doubled "&" shows once).
QString shownTitle(const QAction& item);
// The shown titles of a menu's items, "---" for separators.
QStringList menuTitles(const QMenu& menu);
// The item with that shown title, or none.
QAction* menuItem(const QMenu& menu, const QString& title);

} // namespace tarnwick::test
