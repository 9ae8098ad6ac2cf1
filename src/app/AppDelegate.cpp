#include "app/AppDelegate.h"

#include "app/TarnwickStatusIcon.h"
#include "app/TrayMenuPlacement.h"
#include "app/WindowShortcutActions.h"
#include "app/settings/SettingsWindowController.h"
#include "app/update/UpdateConfiguration.h"
#include "app/welcome/WelcomeGuideWindowController.h"
#include "chat/ScreenshotCaptureService.h"
#include "conversation/coordinator/ConversationCoordinator.h"
#include "model/TarnwickSettingsStore.h"
#include "platform/hotkeys/DesktopSettingsHotKeySlot.h"
#include "platform/hotkeys/HotKeyService.h"
#include "platform/hotkeys/PortalGlobalShortcuts.h"
#include "platform/hotkeys/PortalHotKeyService.h"
#include "platform/hotkeys/X11KeyGrabRegistry.h"
#include "platform/permission/PortalScreenRecordingPermissionProvider.h"
#include "platform/permission/X11ScreenRecordingPermissionProvider.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <cstdio>

namespace tarnwick {
namespace {

// Menus read "&" as the mark of a mnemonic; a title shows it doubled.
QString menuText(QString title)
{
    return title.replace(u'&', QStringLiteral("&&"));
}

} // namespace

AppDelegate::AppDelegate(TarnwickSettingsStore& settingsStore, Factories factories)
    : m_settingsStore(settingsStore),
      m_factories(std::move(factories)),
      m_desktopSessionKind(m_factories.desktopSessionKind
              ? m_factories.desktopSessionKind()
              : desktopSessionKind(QProcessEnvironment::systemEnvironment())),
      m_captureRegistration(TarnwickHotKeyPurpose::capture, settingsStore),
      m_overlayRegistration(TarnwickHotKeyPurpose::overlay, settingsStore)
{
    m_updateController
        = m_factories.makeUpdateController ? m_factories.makeUpdateController() : makeDefaultUpdateController();
    if (!m_factories.makeHotKeyService) {
        m_factories.makeHotKeyService = [this](TarnwickHotKeyPurpose purpose, std::function<void()> onPressed) {
            return makeDefaultHotKeyService(purpose, std::move(onPressed));
        };
    }
    if (!m_factories.makeSettingsWindowController) {
        m_factories.makeSettingsWindowController
            = [this](TarnwickSettingsStore& store) { return makeDefaultSettingsWindowController(store); };
    }
    if (!m_factories.makeWelcomeGuideWindowController) {
        m_factories.makeWelcomeGuideWindowController
            = [this](TarnwickSettingsStore& store) { return makeDefaultWelcomeGuideWindowController(store); };
    }
    if (!m_factories.isSystemTrayAvailable)
        m_factories.isSystemTrayAvailable = &QSystemTrayIcon::isSystemTrayAvailable;
    if (!m_factories.makeCoordinator) {
        m_factories.makeCoordinator = [this](TarnwickSettingsStore& store) {
            return std::make_unique<ConversationCoordinator>(
                ConversationCoordinator::defaultViewModelFactory([] { return AppConfig::load(); }, store),
                SurfaceServices {m_screens, m_activationPolicy, m_windowActivator});
        };
    }
}

AppDelegate::~AppDelegate() = default;

std::unique_ptr<HotKeyRegistering> AppDelegate::makeDefaultHotKeyService(
    TarnwickHotKeyPurpose purpose, std::function<void()> onPressed)
{
    // X11 grabs in a Wayland session hear keys only while an XWayland window has the focus.
    if (m_desktopSessionKind == DesktopSessionKind::wayland)
        return makePortalHotKeyService(purpose, std::move(onPressed));
    if (!m_keyGrabRegistry)
        m_keyGrabRegistry = std::make_unique<X11KeyGrabRegistry>();
    return std::make_unique<HotKeyService>(eventHotKeyID(purpose), std::move(onPressed), *m_keyGrabRegistry);
}

std::unique_ptr<HotKeyRegistering> AppDelegate::makePortalHotKeyService(
    TarnwickHotKeyPurpose purpose, std::function<void()> onPressed)
{
    if (!m_portalShortcutsChecked) {
        m_portalShortcutsChecked = true;
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (portalInterfaceVersion(bus, QStringLiteral("org.freedesktop.portal.GlobalShortcuts")))
            m_portalShortcuts = std::make_unique<PortalGlobalShortcuts>(bus);
    }
    if (!m_portalShortcuts)
        return std::make_unique<DesktopSettingsHotKeySlot>(purpose);
    return std::make_unique<PortalHotKeyService>(purpose, std::move(onPressed), *m_portalShortcuts);
}

std::unique_ptr<WelcomeGuideWindowControlling> AppDelegate::makeDefaultWelcomeGuideWindowController(
    TarnwickSettingsStore& store) const
{
    std::unique_ptr<ScreenRecordingPermissionProviding> permission;
    if (m_desktopSessionKind == DesktopSessionKind::wayland)
        permission = std::make_unique<PortalScreenRecordingPermissionProvider>(QDBusConnection::sessionBus());
    else
        permission = std::make_unique<X11ScreenRecordingPermissionProvider>(
            ScreenshotCaptureService::defaultToolPath(), QGuiApplication::platformName());
    WelcomeGuideOptions options;
    // Without the portal's shortcuts the guide says what to bind in the desktop's settings.
    if (m_desktopSessionKind == DesktopSessionKind::wayland && !m_portalShortcuts)
        options.shortcutNotice = [](TarnwickHotKeyPurpose purpose) -> std::optional<QString> {
            return DesktopSettingsHotKeySlot::commandNotice(purpose);
        };
    return std::make_unique<WelcomeGuideWindowController>(store, std::move(permission), std::move(options));
}

std::unique_ptr<SettingsWindowControlling> AppDelegate::makeDefaultSettingsWindowController(
    TarnwickSettingsStore& store)
{
    const QPointer<AppDelegate> self(this);
    // Through the menu item, so that every way to quit is one.
    return std::make_unique<SettingsWindowController>(SettingsWindowController::Services {
        .settingsStore = store,
        .quit =
            [self] {
                const AppDelegate* const delegate = self;
                if (QAction* const quit = delegate ? delegate->m_quitAction : nullptr)
                    quit->trigger();
            },
    });
}

void AppDelegate::applicationDidFinishLaunching(const QProcessEnvironment& environment)
{
    m_coordinator = m_factories.makeCoordinator(m_settingsStore);
    const QPointer<AppDelegate> self(this);
    // The desktop may answer a registration later, or bind another trigger meanwhile.
    const auto showRegistrations = [self] {
        if (self)
            self->showShortcutRegistrations();
    };
    m_captureRegistration.setService(m_factories.makeHotKeyService(TarnwickHotKeyPurpose::capture,
                                         [self] {
                                             if (self)
                                                 self->handleCaptureHotKeyPressed();
                                         }),
        showRegistrations);
    m_overlayRegistration.setService(m_factories.makeHotKeyService(TarnwickHotKeyPurpose::overlay,
                                         [self] {
                                             if (self)
                                                 self->handleOverlayHotKeyPressed();
                                         }),
        showRegistrations);
    registerConfiguredCaptureHotKey();
    registerConfiguredOverlayHotKey();
    installSettingsObserver();
    installStatusItem();
    installApplicationShortcuts();
    m_coordinator->setOnOverlayVisibilityChanged([self] {
        if (self)
            self->updateStatusMenuTitles();
    });

    if (!m_factories.isSystemTrayAvailable()) {
        m_trayWait = std::make_unique<SystemTrayWait>(m_factories.isSystemTrayAvailable,
            m_factories.trayHostPatience.value_or(std::chrono::seconds(5)), [self](bool found) {
                if (self && !found)
                    self->reportMissingTray();
            });
    }

    if (const std::optional<PreviewSurface> preview = previewSurface(environment)) {
        if (*preview == PreviewSurface::mainWindow)
            m_coordinator->loadPreviewMainWindow();
        else
            m_coordinator->loadPreviewOverlay();
    }
}

void AppDelegate::reportMissingTray()
{
    // The guide shows the shortcuts, and Ctrl+, and Ctrl+Q work in its window.
    std::fputs("Tarnwick: no system tray is available, so there is no tray icon. The welcome guide "
               "shows the shortcuts; in a Tarnwick window Ctrl+, opens Settings and Ctrl+Q quits.\n",
        stderr);
    showWelcomeGuide();
}

std::optional<AppDelegate::PreviewSurface> AppDelegate::previewSurface(const QProcessEnvironment& environment)
{
    if (environment.value(QStringLiteral("TARNWICK_UI_PREVIEW")) != QStringLiteral("1"))
        return std::nullopt;
    return environment.value(QStringLiteral("TARNWICK_UI_PREVIEW_SURFACE")) == QStringLiteral("main")
        ? PreviewSurface::mainWindow
        : PreviewSurface::overlay;
}

void AppDelegate::handleCaptureHotKeyPressed()
{
    if (m_welcomeGuideWindowController && m_welcomeGuideWindowController->isWindowVisible()) {
        m_welcomeGuideWindowController->showShortcutFeedback(TarnwickHotKeyPurpose::capture);
        return;
    }
    m_coordinator->startGlobalCapture();
}

void AppDelegate::handleOverlayHotKeyPressed()
{
    if (m_welcomeGuideWindowController && m_welcomeGuideWindowController->isWindowVisible()) {
        m_welcomeGuideWindowController->showShortcutFeedback(TarnwickHotKeyPurpose::overlay);
        return;
    }
    toggleOverlay();
}

void AppDelegate::toggleOverlay()
{
    if (m_coordinator->isOverlayVisible())
        m_coordinator->hideOverlay();
    else
        m_coordinator->showOverlay();
}

void AppDelegate::registerConfiguredCaptureHotKey()
{
    if (m_globalShortcutsPaused)
        return;
    if (m_captureRegistration.registerConfigured())
        showCaptureShortcutRegistration();
}

void AppDelegate::registerConfiguredOverlayHotKey()
{
    if (m_globalShortcutsPaused)
        return;
    if (m_overlayRegistration.registerConfigured())
        showOverlayShortcutRegistration();
}

void AppDelegate::showCaptureShortcutRegistration()
{
    if (!m_settingsWindowController)
        return;
    m_settingsWindowController->setScreenshotShortcutRegistrationError(m_captureRegistration.error());
    m_settingsWindowController->setScreenshotShortcutNotice(m_captureRegistration.notice());
}

void AppDelegate::showOverlayShortcutRegistration()
{
    if (!m_settingsWindowController)
        return;
    m_settingsWindowController->setOverlayShortcutRegistrationError(m_overlayRegistration.error());
    m_settingsWindowController->setOverlayShortcutNotice(m_overlayRegistration.notice());
}

void AppDelegate::showShortcutRegistrations()
{
    showCaptureShortcutRegistration();
    showOverlayShortcutRegistration();
}

void AppDelegate::pauseGlobalShortcuts(bool paused)
{
    m_globalShortcutsPaused = paused;
    if (paused) {
        m_captureRegistration.unregister();
        m_overlayRegistration.unregister();
        return;
    }
    registerConfiguredCaptureHotKey();
    registerConfiguredOverlayHotKey();
}

void AppDelegate::installSettingsObserver()
{
    // Queued: the registration runs on a later loop turn, after the saving code has finished.
    connect(
        &m_settingsStore, &TarnwickSettingsStore::didChange, this,
        [this] {
            registerConfiguredCaptureHotKey();
            registerConfiguredOverlayHotKey();
            updateStatusMenuTitles();
        },
        Qt::QueuedConnection);
}

void AppDelegate::installApplicationShortcuts()
{
    m_settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    new WindowShortcutActions({m_settingsAction, m_quitAction}, this);
}

void AppDelegate::installStatusItem()
{
    m_statusMenu = std::make_unique<QMenu>();
    m_captureMenuItem = m_statusMenu->addAction(menuText(captureMenuTitle()), this, &AppDelegate::captureScreenshot);
    m_quickChatMenuItem = m_statusMenu->addAction(menuText(quickChatMenuTitle()), this, &AppDelegate::toggleQuickChat);
    m_statusMenu->addSeparator();
    m_settingsAction = m_statusMenu->addAction(QStringLiteral("Settings..."), this, &AppDelegate::showSettings);
    m_statusMenu->addAction(QStringLiteral("Welcome Guide..."), this, &AppDelegate::showWelcomeGuide);
    if (QAction* checkForUpdates = makeCheckForUpdatesMenuItem(m_statusMenu.get()))
        m_statusMenu->addAction(checkForUpdates);
    m_statusMenu->addSeparator();
    m_quitAction = m_statusMenu->addAction(QStringLiteral("Quit Tarnwick"), this, &AppDelegate::quit);
    // Some tray hosts show the menu without telling the application; the titles also follow the
    // overlay and the settings as they change.
    connect(m_statusMenu.get(), &QMenu::aboutToShow, this, &AppDelegate::updateStatusMenuTitles);

    m_statusItem = std::make_unique<QSystemTrayIcon>(TarnwickStatusIcon::statusBarImage());
    m_statusItem->setToolTip(QStringLiteral("Tarnwick"));
    // Hosts that draw the menu themselves need it attached; on others Qt opens it on a right click.
    m_statusItem->setContextMenu(m_statusMenu.get());
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        handleStatusItemClick(reason, QGuiApplication::queryKeyboardModifiers());
    });
    m_statusItem->show();
}

QAction* AppDelegate::makeCheckForUpdatesMenuItem(QObject* parent)
{
    if (!m_updateController)
        return nullptr;
    auto* item = new QAction(QStringLiteral("Check for Updates..."), parent);
    m_updateController->configureCheckForUpdatesMenuItem(*item);
    return item;
}

QString AppDelegate::captureMenuTitle() const
{
    return QStringLiteral("Capture & Ask (%1)").arg(m_settingsStore.load().captureHotKey.displayString());
}

QString AppDelegate::quickChatMenuTitle() const
{
    if (m_coordinator->isOverlayVisible())
        return QStringLiteral("Hide Quick Chat");
    return QStringLiteral("Quick Chat (%1)").arg(m_settingsStore.load().overlayHotKey.displayString());
}

void AppDelegate::updateStatusMenuTitles()
{
    if (m_captureMenuItem)
        m_captureMenuItem->setText(menuText(captureMenuTitle()));
    if (m_quickChatMenuItem)
        m_quickChatMenuItem->setText(menuText(quickChatMenuTitle()));
}

void AppDelegate::handleStatusItemClick(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers)
{
    if (reason == QSystemTrayIcon::Context) {
        // Qt opened the attached menu at the pointer; where the item's place is known, it goes
        // below the item. Hosts that draw the menu themselves place it on their own.
        placeStatusMenu();
        return;
    }
    if (reason != QSystemTrayIcon::Trigger)
        return;
    if (modifiers & Qt::ControlModifier) {
        m_statusMenu->popup(QCursor::pos());
        placeStatusMenu();
        return;
    }
    toggleOverlay();
}

void AppDelegate::placeStatusMenu()
{
    const QRect item = m_statusItem ? m_statusItem->geometry() : QRect();
    const QScreen* screen = QGuiApplication::screenAt(item.center());
    if (!item.isValid() || !screen || !m_statusMenu->isVisible())
        return;
    m_statusMenu->move(trayMenuPosition(item, m_statusMenu->size(), screen->availableGeometry()));
}

void AppDelegate::captureScreenshot()
{
    m_coordinator->startGlobalCapture();
}

void AppDelegate::toggleQuickChat()
{
    toggleOverlay();
    updateStatusMenuTitles();
}

template <typename Controller>
std::unique_ptr<Controller> AppDelegate::makeAuxiliaryWindowController(
    const std::function<std::unique_ptr<Controller>(TarnwickSettingsStore&)>& make)
{
    std::unique_ptr<Controller> controller = make ? make(m_settingsStore) : nullptr;
    if (controller) {
        const QPointer<AppDelegate> self(this);
        const AuxiliaryWindowControlling* window = controller.get();
        controller->setOnClose([self, window] {
            if (self)
                self->updateActivationPolicyAfterAuxiliaryWindowClose(window);
        });
    }
    return controller;
}

void AppDelegate::showSettings()
{
    if (!m_settingsWindowController) {
        m_settingsWindowController = makeAuxiliaryWindowController(m_factories.makeSettingsWindowController);
        if (!m_settingsWindowController)
            return;
        showShortcutRegistrations();
        const QPointer<AppDelegate> self(this);
        m_settingsWindowController->setOnShortcutRecordingChanged([self](bool recording) {
            if (self)
                self->pauseGlobalShortcuts(recording);
        });
    }
    m_activationPolicy.setActivationPolicy(ActivationPolicy::regular);
    m_settingsWindowController->showWindow();
}

void AppDelegate::showWelcomeGuide()
{
    if (!m_welcomeGuideWindowController) {
        m_welcomeGuideWindowController = makeAuxiliaryWindowController(m_factories.makeWelcomeGuideWindowController);
        if (!m_welcomeGuideWindowController)
            return;
    }
    m_activationPolicy.setActivationPolicy(ActivationPolicy::regular);
    m_welcomeGuideWindowController->resetToFirstPage();
    m_welcomeGuideWindowController->showWindow();
}

void AppDelegate::quit()
{
    // The event loop ends only after the settings window's account request has unwound, or its
    // frames would outlive the program.
    if (!m_settingsWindowController) {
        QCoreApplication::quit();
        return;
    }
    m_settingsWindowController->endTasks([] { QCoreApplication::quit(); });
}

void AppDelegate::updateActivationPolicyAfterAuxiliaryWindowClose(const AuxiliaryWindowControlling* closing)
{
    const auto staysVisible = [closing](const AuxiliaryWindowControlling* window) {
        return window && window != closing && window->isWindowVisible();
    };
    if (m_coordinator->hasVisibleSurfaces() || staysVisible(m_settingsWindowController.get())
        || staysVisible(m_welcomeGuideWindowController.get()))
        return;
    m_activationPolicy.setActivationPolicy(ActivationPolicy::accessory);
}

} // namespace tarnwick
