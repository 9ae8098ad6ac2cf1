#pragma once

#include "app/AuxiliaryWindowControlling.h"
#include "app/welcome/WelcomeGuideKeyTokens.h"
#include "platform/hotkeys/X11KeyboardState.h"
#include "support/DeleteLater.h"

#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class QKeyEvent;
class QPropertyAnimation;
class QWidget;

namespace tarnwick {

class ScreenRecordingPermissionProviding;
class TarnwickSettingsStore;
class WelcomeGuidePanel;
class WelcomeGuideRootView;

// Shows the window, raises and activates it.
void raiseAndActivate(QWidget& window);

// How the guide reaches the keyboard, the platform and the window manager.
struct WelcomeGuideOptions {
    // The modifiers held right now. Read for modifier keys and, while keycaps are lit, every
    // poll interval: after a global shortcut fires, X sends the releases of its keys to the grab,
    // not to this window.
    std::function<Qt::KeyboardModifiers()> keyboardModifiers = &QGuiApplication::queryKeyboardModifiers;
    // Whether the key of an X keycode is down right now (nothing when that is not known). Read for
    // the lit keys every poll interval, as their releases go to the grab too.
    std::function<std::optional<bool>(quint32 xKeycode)> isKeyDown = &isX11KeyDown;
    // Qt's platform plugin ("xcb" on X11): says why capture is unavailable.
    QString platformName = QGuiApplication::platformName();
    std::function<void(QWidget&)> bringToFront = &raiseAndActivate;
    // The text shown under a shortcut the desktop will not bind for the application; none when
    // left empty.
    std::function<std::optional<QString>(TarnwickHotKeyPurpose)> shortcutNotice;
};

// The welcome guide: a floating panel of two pages. The first shows both global shortcuts as
// keycaps that light while their keys are held; the second whether screen capture works, and ends
// the guide. Closing only hides the panel, so one controller serves every opening.
class WelcomeGuideWindowController final : public QObject, public WelcomeGuideWindowControlling {
    Q_OBJECT

public:
    using Options = WelcomeGuideOptions;

    static constexpr int modifierPollInterval = 50;

    // The settings store must outlive the controller.
    WelcomeGuideWindowController(TarnwickSettingsStore& settingsStore,
        std::unique_ptr<ScreenRecordingPermissionProviding> screenRecordingPermissionProvider, Options options = {});
    ~WelcomeGuideWindowController() override;

    QWidget* window() const;
    // Shown and not minimised.
    bool isWindowVisible() const override;
    // Called while the window closes (it is still on screen then).
    void setOnClose(std::function<void()> onClose) override;

    // The first page with no keycaps lit, without drawing; call before showWindow().
    void resetToFirstPage() override;
    // Draws the current page and brings the window to the front, centred on the screen when it was
    // hidden (a window already open stays where it is).
    void showWindow() override;
    // A global shortcut fired while the window is visible: lights all its keycaps on the first
    // page; does nothing on the second.
    void showShortcutFeedback(TarnwickHotKeyPurpose purpose) override;
    void close();

private:
    enum class Page { shortcuts, permissions };

    WelcomeGuideShortcuts shortcuts() const;
    bool handleShortcutKeyEvent(const QKeyEvent& event);
    void setPressedKeyTokens(const WelcomeGuideKeyTokens& tokens);
    void pollModifiers();
    void updateModifierPolling();
    void installObservers();
    void render();
    void animateRender();
    void stopFade();
    void continuePressed();
    void grantScreenRecordingPressed();

    TarnwickSettingsStore& m_settingsStore;
    std::unique_ptr<ScreenRecordingPermissionProviding> m_screenRecordingPermissionProvider;
    Options m_options;
    std::function<void()> m_onClose;
    DeleteLaterPointer<WelcomeGuidePanel> m_panel;
    WelcomeGuideRootView* m_rootView;
    QWidget* m_contentStack;
    QPointer<QWidget> m_page;
    QPointer<QPropertyAnimation> m_fade;
    QTimer m_modifierPoll;
    Page m_currentPage = Page::shortcuts;
    WelcomeGuideKeyTokens m_pressedKeyTokens;
    // The modifiers as the guide last saw them, from a key event, a fired shortcut or a poll.
    Qt::KeyboardModifiers m_lastModifiers;
};

} // namespace tarnwick
