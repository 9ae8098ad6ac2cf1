#pragma once

#include "app/AuxiliaryWindowControlling.h"
#include "app/ShortcutRegistration.h"
#include "app/TrayHostWatching.h"
#include "app/WindowIconActivationPolicy.h"
#include "app/update/TarnwickUpdateControlling.h"
#include "conversation/coordinator/ConversationCoordinating.h"
#include "conversation/placement/QtScreens.h"
#include "platform/activation/WindowActivator.h"
#include "platform/hotkeys/HotKeyRegistering.h"
#include "platform/hotkeys/TarnwickHotKeyPurpose.h"
#include "platform/portal/DesktopSession.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace tarnwick {

class TarnwickSettingsStore;
class DeferredHotKeySlot;
class PortalGlobalShortcuts;
class X11KeyGrabRegistry;

// The composition root of the application: builds the conversation coordinator, the two global
// shortcuts, the optional update checker and the tray item with its menu, and routes every
// global trigger. It keeps both shortcuts registered whenever the settings change.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    enum class PreviewSurface { overlay, mainWindow };
    // A start from the login's autostart entry comes before the panel as often as not.
    enum class StartKind { byHand, atLogin };

    using UpdateControllerFactory = std::function<std::unique_ptr<TarnwickUpdateControlling>()>;
    using HotKeyServiceFactory
        = std::function<std::unique_ptr<HotKeyRegistering>(TarnwickHotKeyPurpose, std::function<void()>)>;
    using SettingsWindowControllerFactory
        = std::function<std::unique_ptr<SettingsWindowControlling>(TarnwickSettingsStore&)>;
    using WelcomeGuideWindowControllerFactory
        = std::function<std::unique_ptr<WelcomeGuideWindowControlling>(TarnwickSettingsStore&)>;
    using CoordinatorFactory = std::function<std::unique_ptr<ConversationCoordinating>(TarnwickSettingsStore&)>;

    // Each factory left empty takes its default.
    struct Factories {
        // Default: an update checker when the build configures one, else none.
        UpdateControllerFactory makeUpdateController;
        // Default: in an X11 session a HotKeyService on the X11 key grabs, identified by the
        // purpose; in a Wayland session a shortcut of the GlobalShortcuts portal, or where the
        // desktop has none a slot that tells the user to bind the command in the desktop's settings.
        HotKeyServiceFactory makeHotKeyService;
        // Default: the settings window over the process-wide services, quitting through the
        // delegate.
        SettingsWindowControllerFactory makeSettingsWindowController;
        // Default: the welcome guide with the X11 capture permission, or in a Wayland session the
        // Screenshot portal's.
        WelcomeGuideWindowControllerFactory makeWelcomeGuideWindowController;
        // Default: the application's own watch for a tray host of either kind.
        std::function<std::unique_ptr<TrayHostWatching>()> makeTrayHostWatch;
        // Default: five seconds. How long to wait for a tray host that is not there at launch
        // before the application says so (and, for a start by hand, opens the welcome guide).
        std::optional<std::chrono::milliseconds> trayHostPatience;
        // Default: the conversation coordinator over the store, this delegate's screens, activation
        // policy and window activator, and the event loop's retention timers.
        CoordinatorFactory makeCoordinator;
        // Default: the kind of the process's session, from its environment.
        std::function<DesktopSessionKind()> desktopSessionKind;
    };

    // Runs makeUpdateController once; everything else is built at launch.
    explicit AppDelegate(TarnwickSettingsStore& settingsStore, Factories factories = {});
    ~AppDelegate() override;

    // Builds the coordinator, registers both shortcuts, installs the settings observer, the
    // application shortcuts and the tray menu (the icon follows the tray host), then opens a
    // preview surface if `environment` asks.
    void applicationDidFinishLaunching(const QProcessEnvironment& environment, StartKind startKind = StartKind::byHand);

    // Which preview surface the environment asks for: TARNWICK_UI_PREVIEW exactly "1", then
    // TARNWICK_UI_PREVIEW_SURFACE "main" for the main window, anything else for the overlay.
    static std::optional<PreviewSurface> previewSurface(const QProcessEnvironment& environment);

    // Menu and tray actions.
    void captureScreenshot();
    void toggleQuickChat();
    void handleStatusItemClick(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers);
    void showSettings();
    void showWelcomeGuide();
    void quit();

    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }
    QMenu* statusMenu() const { return m_statusMenu.get(); }
    std::optional<QString> captureHotKeyRegistrationError() const { return m_captureRegistration.error(); }
    std::optional<QString> overlayHotKeyRegistrationError() const { return m_overlayRegistration.error(); }
    ActivationPolicy activationPolicy() const { return m_activationPolicy.activationPolicy(); }

private:
    std::unique_ptr<HotKeyRegistering> makeDefaultHotKeyService(
        TarnwickHotKeyPurpose purpose, std::function<void()> onPressed);
    std::unique_ptr<HotKeyRegistering> makePortalHotKeyService(
        TarnwickHotKeyPurpose purpose, std::function<void()> onPressed);
    // The portal's answer: its shortcuts, or the desktop's settings, take over the waiting slots.
    void bindPortalShortcuts(bool portalHasShortcuts);
    std::unique_ptr<WelcomeGuideWindowControlling> makeDefaultWelcomeGuideWindowController(
        TarnwickSettingsStore& store) const;
    // Gives the settings window, when there is one, each shortcut's error and notice.
    void showShortcutRegistrations();
    void showCaptureShortcutRegistration();
    void showOverlayShortcutRegistration();
    std::unique_ptr<SettingsWindowControlling> makeDefaultSettingsWindowController(TarnwickSettingsStore& store);
    void handleCaptureHotKeyPressed();
    void handleOverlayHotKeyPressed();
    void toggleOverlay();
    void registerConfiguredCaptureHotKey();
    void registerConfiguredOverlayHotKey();
    // While a shortcut is being recorded, the global shortcuts let go of their keys so that the
    // recorder gets them.
    void pauseGlobalShortcuts(bool paused);
    void installSettingsObserver();
    void installApplicationShortcuts();
    void installStatusItem();
    // Makes the icon anew whenever a host comes, and lets it go when the last host goes.
    void followTrayHost();
    void placeStatusMenu();
    // Without a tray host the application would have no visible way in.
    void reportMissingTray(StartKind startKind);
    QAction* makeCheckForUpdatesMenuItem(QObject* parent);
    QString captureMenuTitle() const;
    QString quickChatMenuTitle() const;
    void updateStatusMenuTitles();
    // The window's controller from its factory, made to report its closing; none without a factory.
    template <typename Controller>
    std::unique_ptr<Controller> makeAuxiliaryWindowController(
        const std::function<std::unique_ptr<Controller>(TarnwickSettingsStore&)>& make);
    void updateActivationPolicyAfterAuxiliaryWindowClose(const AuxiliaryWindowControlling* closing);

    TarnwickSettingsStore& m_settingsStore;
    Factories m_factories;
    std::unique_ptr<TarnwickUpdateControlling> m_updateController;
    DesktopSessionKind m_desktopSessionKind;
    std::unique_ptr<X11KeyGrabRegistry> m_keyGrabRegistry; // before the services that use it
    std::unique_ptr<PortalGlobalShortcuts> m_portalShortcuts; // likewise
    // The shortcut slots made before the portal said whether it binds global shortcuts.
    struct PortalSlot {
        TarnwickHotKeyPurpose purpose;
        std::function<void()> onPressed;
        DeferredHotKeySlot* slot;
    };
    std::vector<PortalSlot> m_portalSlots;
    bool m_portalShortcutsAsked = false;
    bool m_portalAnswered = false;
    // Made first, so that it sees the press of the first shortcut; before the coordinator.
    WindowActivator m_windowActivator;
    WindowIconActivationPolicy m_activationPolicy;
    QtScreens m_screens;
    std::unique_ptr<ConversationCoordinating> m_coordinator;
    ShortcutRegistration m_captureRegistration;
    ShortcutRegistration m_overlayRegistration;
    std::unique_ptr<SettingsWindowControlling> m_settingsWindowController;
    std::unique_ptr<WelcomeGuideWindowControlling> m_welcomeGuideWindowController;
    std::unique_ptr<QMenu> m_statusMenu;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<TrayHostWatching> m_trayHostWatch;
    QTimer m_missingTrayReport;
    QAction* m_captureMenuItem = nullptr;
    QAction* m_quickChatMenuItem = nullptr;
    QAction* m_settingsAction = nullptr;
    QAction* m_quitAction = nullptr;
    bool m_globalShortcutsPaused = false;
};

} // namespace tarnwick
