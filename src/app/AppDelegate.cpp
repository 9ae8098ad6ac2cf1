/*
 * Wires the application at launch and from then on works through callbacks. The constructor fills
 * empty factories with defaults; applicationDidFinishLaunching then builds the coordinator, the
 * two shortcut registrations, the menu and the watch that decides when a tray icon exists.
 * Shortcut presses, menu items and tray clicks end in the coordinator, except that a visible
 * welcome guide takes the shortcut presses for itself. Settings changes, the portal's late answer
 * and the end of a shortcut recording all come back to the same two register methods. Menu and
 * tray actions need the launch to have run, because they use the coordinator and the menu without
 * a check.
 */
#include "app/AppDelegate.h"

#include "app/TarnwickStatusIcon.h"
#include "app/TrayHostWatch.h"
#include "app/TrayMenuPlacement.h"
#include "app/WindowShortcutActions.h"
#include "app/settings/SettingsWindowController.h"
#include "app/update/UpdateConfiguration.h"
#include "app/welcome/WelcomeGuideWindowController.h"
#include "chat/ScreenshotCaptureService.h"
#include "conversation/coordinator/ConversationCoordinator.h"
#include "model/TarnwickSettingsStore.h"
#include "platform/hotkeys/DeferredHotKeySlot.h"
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
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <cstdio>

namespace tarnwick {
namespace {

// Menus read "&" as the mark of a mnemonic; a title shows it doubled.
QString menuText(QString title)
{
    // The parameter is a copy, so replacing in place leaves the caller's string alone: "Capture &
    // Ask" becomes "Capture && Ask", which the menu draws with a single ampersand.
    return title.replace(u'&', QStringLiteral("&&"));
}

} // namespace

// The session kind is read from m_factories, not from the moved-from parameter. That works because
// the header declares m_factories before m_desktopSessionKind, and members are initialised in the
// order of their declaration.
AppDelegate::AppDelegate(TarnwickSettingsStore& settingsStore, Factories factories)
    : m_settingsStore(settingsStore),
      m_factories(std::move(factories)),
      m_desktopSessionKind(m_factories.desktopSessionKind
              ? m_factories.desktopSessionKind()
              : desktopSessionKind(QProcessEnvironment::systemEnvironment())),
      // After the window that asked for it is on screen: drawing the icon would delay its first show.
      m_activationPolicy([] {
          // showSettings and showWelcomeGuide set the policy just before they call showWindow, so
          // an icon drawn on the spot would come ahead of the window. The zero timer puts it off
          // to a later turn of the event loop.
          QTimer::singleShot(
              0, qApp, [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarnwick/tarnwick.svg"))); });
      }),
      m_captureRegistration(TarnwickHotKeyPurpose::capture, settingsStore),
      m_overlayRegistration(TarnwickHotKeyPurpose::overlay, settingsStore)
{
    // May stay null when no updater is configured; the menu is then built without its update item.
    m_updateController
        = m_factories.makeUpdateController ? m_factories.makeUpdateController() : makeDefaultUpdateController();
    // The launch calls this factory without testing it, so an empty one must be filled here. The
    // default captures this, which holds because m_factories is a member and goes with the
    // delegate.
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
    if (!m_factories.makeTrayHostWatch)
        m_factories.makeTrayHostWatch = [] { return std::make_unique<TrayHostWatch>(QDBusConnection::sessionBus()); };
    // The screens, the activation policy and the window activator are declared before
    // m_coordinator, so they are destroyed after it and outlive the coordinator that was given
    // them.
    if (!m_factories.makeCoordinator) {
        m_factories.makeCoordinator = [this](TarnwickSettingsStore& store) {
            return std::make_unique<ConversationCoordinator>(
                ConversationCoordinator::defaultViewModelFactory([] { return AppConfig::load(); }, store),
                SurfaceServices {m_screens, m_activationPolicy, m_windowActivator});
        };
    }
}

// Defaulted here and not in the header, which only forward-declares types such as QMenu and
// X11KeyGrabRegistry; a unique_ptr needs the complete type to delete its object.
AppDelegate::~AppDelegate() = default;

std::unique_ptr<HotKeyRegistering> AppDelegate::makeDefaultHotKeyService(
    TarnwickHotKeyPurpose purpose, std::function<void()> onPressed)
{
    // X11 grabs in a Wayland session hear keys only while an XWayland window has the focus.
    if (m_desktopSessionKind == DesktopSessionKind::wayland)
        return makePortalHotKeyService(purpose, std::move(onPressed));
    // Made on the first call and shared by the capture and the overlay service. A Wayland session
    // has returned above and makes none.
    if (!m_keyGrabRegistry)
        m_keyGrabRegistry = std::make_unique<X11KeyGrabRegistry>();
    return std::make_unique<HotKeyService>(eventHotKeyID(purpose), std::move(onPressed), *m_keyGrabRegistry);
}

// Hands out an empty slot at once, so that the launch can go on while the portal is being asked.
// bindPortalShortcuts later puts the real service into it.
std::unique_ptr<HotKeyRegistering> AppDelegate::makePortalHotKeyService(
    TarnwickHotKeyPurpose purpose, std::function<void()> onPressed)
{
    // Two purposes, one question: the first call sets the flag and asks, the second only adds its
    // slot. Both slots have to be listed before the answer is handled, because bindPortalShortcuts
    // runs once and clears the list.
    if (!m_portalShortcutsAsked) {
        m_portalShortcutsAsked = true;
        // At login the portal is often still starting: nothing waits for its answer.
        const QPointer<AppDelegate> self(this);
        askPortalInterfaceVersion(QDBusConnection::sessionBus(),
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), *this, [self](std::optional<uint> version) {
                if (self)
                    self->bindPortalShortcuts(version.has_value());
            });
    }
    auto slot = std::make_unique<DeferredHotKeySlot>();
    // The caller owns the slot and the list only borrows it, so the slot must live until the
    // answer comes; the shortcut registrations keep it. The press callback waits here because the
    // service that will call it does not exist yet.
    m_portalSlots.push_back({purpose, std::move(onPressed), slot.get()});
    return slot;
}

void AppDelegate::bindPortalShortcuts(bool portalHasShortcuts)
{
    // Read together with m_portalShortcuts: answered and null means that this desktop has no
    // portal shortcuts, while not answered means that nothing is known yet.
    m_portalAnswered = true;
    if (portalHasShortcuts)
        m_portalShortcuts = std::make_unique<PortalGlobalShortcuts>(QDBusConnection::sessionBus());
    // The service for the desktop's settings takes only the purpose. In that case the press
    // callback is dropped when the list is cleared, as no key press will arrive through the slot.
    for (PortalSlot& waiting : m_portalSlots) {
        if (m_portalShortcuts)
            waiting.slot->resolve(std::make_unique<PortalHotKeyService>(
                waiting.purpose, std::move(waiting.onPressed), *m_portalShortcuts));
        else
            waiting.slot->resolve(std::make_unique<DesktopSettingsHotKeySlot>(waiting.purpose));
    }
    // The slots now have their services, so the borrowed pointers are no longer needed and are not
    // kept beyond this point.
    m_portalSlots.clear();
    // The launch registered while the slots were still empty, so both are registered again on the
    // real services. These two calls refresh the settings window only when registerConfigured
    // returns true, hence the unconditional refresh after them.
    registerConfiguredCaptureHotKey();
    registerConfiguredOverlayHotKey();
    showShortcutRegistrations();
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
    // Without the portal's shortcuts the guide says what to bind in the desktop's settings. The
    // delegate owns the guide.
    if (m_desktopSessionKind == DesktopSessionKind::wayland)
        options.shortcutNotice = [this](TarnwickHotKeyPurpose purpose) -> std::optional<QString> {
            // Evaluated whenever the guide asks, not when it is built. A guide made before the
            // portal's answer therefore gets no notice at first, and gets the command text on a
            // later call if the answer was no.
            if (!m_portalAnswered || m_portalShortcuts)
                return std::nullopt;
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
                // The action is null until installStatusItem has run, and the delegate may be gone
                // by the time of the call; in both cases the request does nothing.
                const AppDelegate* const delegate = self;
                if (QAction* const quit = delegate ? delegate->m_quitAction : nullptr)
                    quit->trigger();
            },
    });
}

// The order of the steps matters. The coordinator comes first because the menu titles ask it
// whether the overlay is visible, the menu comes before the application shortcuts because they are
// set on its actions, and the tray icon comes last because it needs the menu and the host watch.
void AppDelegate::applicationDidFinishLaunching(const QProcessEnvironment& environment, StartKind startKind)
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
    // The Quick Chat item reads "Hide Quick Chat" while the overlay is up and shows its shortcut
    // otherwise, so its title has to follow each change, whoever caused it.
    m_coordinator->setOnOverlayVisibilityChanged([self] {
        if (self)
            self->updateStatusMenuTitles();
    });

    // Said only when no host came in that time; a host that goes later will usually come back.
    m_missingTrayReport.setSingleShot(true);
    m_missingTrayReport.setInterval(m_factories.trayHostPatience.value_or(std::chrono::seconds(5)));
    connect(&m_missingTrayReport, &QTimer::timeout, this, [this, startKind] { reportMissingTray(startKind); });
    // Started before the first followTrayHost, which stops the timer when a host is already there.
    // The other way round, the report would come five seconds later by default, in spite of a
    // visible icon.
    m_missingTrayReport.start();
    m_trayHostWatch = m_factories.makeTrayHostWatch();
    m_trayHostWatch->setOnHostsChanged([self] {
        if (self)
            self->followTrayHost();
    });
    // The callback tells only of changes, so a host that was running before the launch has to be
    // picked up by hand.
    followTrayHost();

    if (const std::optional<PreviewSurface> preview = previewSurface(environment)) {
        if (*preview == PreviewSurface::mainWindow)
            m_coordinator->loadPreviewMainWindow();
        else
            m_coordinator->loadPreviewOverlay();
    }
}

void AppDelegate::reportMissingTray(StartKind startKind)
{
    if (startKind == StartKind::atLogin) {
        // The panel usually comes a little later; a window of its own at every login would be a
        // nuisance.
        std::fputs(
            "Tarnwick: there is no system tray yet; the tray icon appears when the panel's tray starts.\n", stderr);
        return;
    }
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

// While the guide is visible a press is only acknowledged there, so the user can try the shortcut
// without starting a capture. The menu's captureScreenshot goes to the coordinator directly and
// skips this check.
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

// Asks the coordinator each time and keeps no flag of its own, so the toggle stays right when the
// overlay was hidden in some other way.
void AppDelegate::toggleOverlay()
{
    if (m_coordinator->isOverlayVisible())
        m_coordinator->hideOverlay();
    else
        m_coordinator->showOverlay();
}

void AppDelegate::registerConfiguredCaptureHotKey()
{
    // A shortcut saved during a recording is not lost by returning here:
    // pauseGlobalShortcuts(false) registers both again from the settings.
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
    // Without a settings window the result just stays in the registration; showSettings passes it
    // on once the window has been made.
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
    // Set before anything else. On a pause it keeps a queued settings change from taking the keys
    // back, and on a resume the two register methods below would return at once if it were still
    // true.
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
            // The signal is not examined for what changed, so both shortcuts and the titles that
            // name them are brought up to date together. During a recording the first two calls do
            // nothing, but the titles still change.
            registerConfiguredCaptureHotKey();
            registerConfiguredOverlayHotKey();
            updateStatusMenuTitles();
        },
        Qt::QueuedConnection);
}

void AppDelegate::installApplicationShortcuts()
{
    // Both actions are made by installStatusItem, which therefore has to run first.
    m_settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    new WindowShortcutActions({m_settingsAction, m_quitAction}, this);
}

// Builds only the menu, once. The icon is made and dropped in followTrayHost as hosts come and go,
// while the menu and the action pointers taken from it stay the same.
void AppDelegate::installStatusItem()
{
    m_statusMenu = std::make_unique<QMenu>();
    m_captureMenuItem = m_statusMenu->addAction(menuText(captureMenuTitle()), this, &AppDelegate::captureScreenshot);
    m_quickChatMenuItem = m_statusMenu->addAction(menuText(quickChatMenuTitle()), this, &AppDelegate::toggleQuickChat);
    m_statusMenu->addSeparator();
    m_settingsAction = m_statusMenu->addAction(QStringLiteral("Settings..."), this, &AppDelegate::showSettings);
    m_statusMenu->addAction(QStringLiteral("Welcome Guide..."), this, &AppDelegate::showWelcomeGuide);
    // QMenu does not take ownership of an action that is added ready-made, so the menu is passed
    // as the parent and deletes the item with itself.
    if (QAction* checkForUpdates = makeCheckForUpdatesMenuItem(m_statusMenu.get()))
        m_statusMenu->addAction(checkForUpdates);
    m_statusMenu->addSeparator();
    m_quitAction = m_statusMenu->addAction(QStringLiteral("Quit Tarnwick"), this, &AppDelegate::quit);
    // Some tray hosts show the menu without telling the application; the titles also follow the
    // overlay and the settings as they change.
    connect(m_statusMenu.get(), &QMenu::aboutToShow, this, &AppDelegate::updateStatusMenuTitles);
}

void AppDelegate::followTrayHost()
{
    // Made before a host is there, Qt would settle for good on no StatusNotifier host; a host that
    // restarts knows nothing of the icon it showed before.
    m_statusItem.reset();
    // With no host the icon stays null, which placeStatusMenu allows for; the next change of hosts
    // leads back here.
    if (!m_trayHostWatch->hasHost())
        return;
    // Nothing starts this timer again, so once a host has been seen its later loss is not
    // reported.
    m_missingTrayReport.stop();
    m_statusItem = std::make_unique<QSystemTrayIcon>(TarnwickStatusIcon::statusBarImage());
    m_statusItem->setToolTip(QStringLiteral("Tarnwick"));
    // Hosts that draw the menu themselves need it attached; on others Qt opens it on a right click.
    m_statusItem->setContextMenu(m_statusMenu.get());
    // The signal carries no modifier keys and a tray click need not bring a key event to this
    // process, so the keys held down are queried at that moment. The connection ends with the
    // icon, and each new icon gets its own.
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

// Reads the store on each call, so the title names the shortcut now configured. It returns the
// plain text; callers pass it through menuText for the menu.
QString AppDelegate::captureMenuTitle() const
{
    return QStringLiteral("Capture & Ask (%1)").arg(m_settingsStore.load().captureHotKey.displayString());
}

// Needs the coordinator, even when the menu is first built. The shortcut is left out while the
// overlay is visible, since the item then hides it.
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
    // Only a plain activation goes on. Double and middle clicks end here, so they do not toggle
    // the overlay.
    if (reason != QSystemTrayIcon::Trigger)
        return;
    // Ctrl with a click opens the menu in place of the overlay. It has to be popped up first,
    // because placeStatusMenu leaves a hidden menu alone; if the item's place is unknown, the menu
    // stays at the pointer.
    if (modifiers & Qt::ControlModifier) {
        m_statusMenu->popup(QCursor::pos());
        placeStatusMenu();
        return;
    }
    toggleOverlay();
}

// Moves an open menu to the tray item, and leaves it where it is when there is no icon, the host
// gives no geometry, or no screen contains the item's centre. A menu drawn by the host is not
// visible as a Qt window, so it is left alone too.
void AppDelegate::placeStatusMenu()
{
    const QRect item = m_statusItem ? m_statusItem->geometry() : QRect();
    const QScreen* screen = QGuiApplication::screenAt(item.center());
    if (!item.isValid() || !screen || !m_statusMenu->isVisible())
        return;
    // The available geometry leaves out the space reserved by panels, so the position is worked
    // out within the rest of the item's own screen.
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
    // An empty factory and one that returns null look the same to the callers: they open nothing
    // and try again at the next request.
    std::unique_ptr<Controller> controller = make ? make(m_settingsStore) : nullptr;
    if (controller) {
        const QPointer<AppDelegate> self(this);
        // Serves as the identity of the window in its own close callback. The callback is held by
        // that same controller, and the receiver only compares the pointer.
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
    // The controller is made at the first request and then kept, so closing the window does not
    // discard it and later requests show the same one.
    if (!m_settingsWindowController) {
        m_settingsWindowController = makeAuxiliaryWindowController(m_factories.makeSettingsWindowController);
        if (!m_settingsWindowController)
            return;
        // Errors and notices from before the window existed were not shown anywhere, so they are
        // handed over now.
        showShortcutRegistrations();
        const QPointer<AppDelegate> self(this);
        // A recording that starts releases both global shortcuts, and one that ends registers them
        // again.
        m_settingsWindowController->setOnShortcutRecordingChanged([self](bool recording) {
            if (self)
                self->pauseGlobalShortcuts(recording);
        });
    }
    // Set on every request, not only the first, because closing the last window has put the policy
    // back to accessory.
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
    // The controller outlives its window, so without this a reopened guide would continue on the
    // page where it was left. A guide that is already open goes back to the first page as well.
    m_welcomeGuideWindowController->resetToFirstPage();
    m_welcomeGuideWindowController->showWindow();
}

void AppDelegate::quit()
{
    // exit() rather than quit(): quit() asks every window to close and gives up at the first that
    // stays, and Quick Chat turns a close into hiding, so a main window after it stayed open and
    // the program ran on. The windows go with the delegate after the loop.
    const auto end = [] { QCoreApplication::exit(0); };
    // The event loop ends only after the settings window's account request has unwound, or its
    // frames would outlive the program.
    if (!m_settingsWindowController) {
        // A settings window that was never made has no tasks to wait for, so the loop can end at
        // once.
        end();
        return;
    }
    m_settingsWindowController->endTasks(end);
}

void AppDelegate::updateActivationPolicyAfterAuxiliaryWindowClose(const AuxiliaryWindowControlling* closing)
{
    // The closing window may still count as visible while it reports its closing, so it is left
    // out by its address. If Settings closes while the guide is open, the guide keeps the policy
    // regular; if it was the last window, the policy becomes accessory.
    const auto staysVisible = [closing](const AuxiliaryWindowControlling* window) {
        return window && window != closing && window->isWindowVisible();
    };
    if (m_coordinator->hasVisibleSurfaces() || staysVisible(m_settingsWindowController.get())
        || staysVisible(m_welcomeGuideWindowController.get()))
        return;
    m_activationPolicy.setActivationPolicy(ActivationPolicy::accessory);
}

} // namespace tarnwick
