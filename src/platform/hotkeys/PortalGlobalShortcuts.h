#pragma once

#include "platform/portal/PortalShortcut.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tarnwick {

// The application's one session with the GlobalShortcuts portal. It binds every shortcut set here
// with its preferred trigger (all in one request, on a later loop turn, and only when something
// changed), tells each shortcut which trigger the desktop uses for it, and runs a shortcut's
// handler when the desktop activates it.
class PortalGlobalShortcuts final : public QObject {
    Q_OBJECT

public:
    struct Shortcut {
        QString description;
        QString preferredTrigger;
        // Runs on a later loop turn than the activation.
        std::function<void()> onActivated;
        // The desktop's description of the trigger it uses; nothing when it bound none.
        std::function<void(const std::optional<QString>& triggerDescription)> onTriggerReported;
    };

    // Opens the session at once.
    explicit PortalGlobalShortcuts(QDBusConnection connection);
    ~PortalGlobalShortcuts() override;

    // Adds or replaces the shortcut `id`; a new preferred trigger asks the desktop to bind again.
    void setShortcut(const QString& id, Shortcut shortcut);
    // While paused, activations of `id` are ignored (the portal cannot let go of a key).
    void setPaused(const QString& id, bool paused);

private Q_SLOTS:
    void handleActivated(
        const QDBusObjectPath& sessionHandle, const QString& id, qulonglong timestamp, const QVariantMap& options);
    void handleShortcutsChanged(const QDBusObjectPath& sessionHandle, const PortalShortcuts& shortcuts);

private:
    struct Entry {
        Shortcut shortcut;
        bool paused = false;
    };

    void createSession();
    void scheduleBind();
    void bind();
    void report(const PortalShortcuts& bound);

    QDBusConnection m_connection;
    QString m_sessionHandle; // empty until the portal has opened the session
    QHash<QString, Entry> m_entries;
    QHash<QString, QString> m_requestedTriggers; // what the last bind asked for
    bool m_bindScheduled = false;
    bool m_binding = false;
    bool m_rebindWanted = false;
};

} // namespace tarnwick
