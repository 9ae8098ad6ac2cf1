/*
 * Replaces the surroundings of an AppDelegate with recording fakes. A test builds a
 * DelegateHarness, adjusts its fields and calls launch, which creates the delegate from the store
 * and the factories. When a factory runs, the delegate gets ownership of the fake and the harness
 * keeps a raw pointer, null until then. The shortcut fakes instead share one holders object, where
 * a test reads registrations and presses keys.
 */
#include "app/AppFakes.h"

namespace tarnwick::test {

void FakeCoordinator::showOverlay()
{
    calls.append(QStringLiteral("showOverlay"));
    overlayVisible = true;
    if (onOverlayVisibilityChanged)
        onOverlayVisibilityChanged();
}

void FakeCoordinator::hideOverlay()
{
    calls.append(QStringLiteral("hideOverlay"));
    overlayVisible = false;
    if (onOverlayVisibilityChanged)
        onOverlayVisibilityChanged();
}

bool FakeHotKeyService::registerHotKey(const TarnwickHotKey& hotKey)
{
    // The attempt is logged before its outcome is known, so refused ones count too. The old entry
    // goes first: after a refusal the purpose holds nothing, and insert would not overwrite an
    // existing entry.
    m_holders->registrations.append({m_purpose, hotKey});
    m_holders->held.erase(m_purpose);
    if (m_holders->unavailable.contains({hotKey.keyCode, hotKey.modifierFlags}))
        return false;
    m_holders->held.insert({m_purpose, hotKey});
    return true;
}

void FakeSettingsWindow::close()
{
    if (onClose)
        onClose();
    visible = false;
}

void FakeWelcomeGuide::close()
{
    if (onClose)
        onClose();
    // Cleared last, so a handler in onClose still sees isWindowVisible return true.
    visible = false;
}

DelegateHarness::DelegateHarness(bool realShortcuts)
    : store(folder.filePath(QStringLiteral("Tarnwick.conf")), [] { return QUrl(); })
{
    factories.makeUpdateController = [] { return nullptr; };
    factories.makeTrayHostWatch = [this] {
        // The flag is read when the factory runs, so a test can still change trayHostAtLaunch
        // between construction and launch.
        auto made = std::make_unique<FakeTrayHostWatch>(trayHostAtLaunch);
        trayHost = made.get();
        return made;
    };
    if (!realShortcuts) {
        factories.makeHotKeyService = [this](TarnwickHotKeyPurpose purpose, std::function<void()> onPressed) {
            holders->onPressed[purpose] = std::move(onPressed);
            return std::make_unique<FakeHotKeyService>(purpose, holders);
        };
    }
    factories.makeCoordinator = [this](TarnwickSettingsStore&) {
        auto made = std::make_unique<FakeCoordinator>();
        coordinator = made.get();
        return made;
    };
    factories.makeSettingsWindowController = [this](TarnwickSettingsStore&) {
        auto made = std::make_unique<FakeSettingsWindow>();
        settingsWindow = made.get();
        return made;
    };
    factories.makeWelcomeGuideWindowController = [this](TarnwickSettingsStore&) {
        auto made = std::make_unique<FakeWelcomeGuide>();
        welcomeGuide = made.get();
        return made;
    };
}

AppDelegate& DelegateHarness::launch(const QProcessEnvironment& environment, AppDelegate::StartKind startKind)
{
    delegate = std::make_unique<AppDelegate>(store, factories);
    delegate->applicationDidFinishLaunching(environment, startKind);
    return *delegate;
}

QString shownTitle(const QAction& item)
{
    // text() returns a copy, so the action keeps its own text: "Capture && Ask" comes back as
    // "Capture & Ask".
    return item.text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QStringList menuTitles(const QMenu& menu)
{
    QStringList titles;
    const QList<QAction*> actions = menu.actions();
    for (const QAction* action : actions)
        titles.append(action->isSeparator() ? QStringLiteral("---") : shownTitle(*action));
    return titles;
}

QAction* menuItem(const QMenu& menu, const QString& title)
{
    const QList<QAction*> actions = menu.actions();
    for (QAction* action : actions) {
        if (shownTitle(*action) == title)
            return action;
    }
    return nullptr;
}

} // namespace tarnwick::test
