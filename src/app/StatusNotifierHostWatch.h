#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

class QDBusServiceWatcher;

namespace tarnwick {

// Follows the StatusNotifier watcher on the session bus and whether it reports a registered host:
// a panel's tray registers itself with the watcher some time after the watcher's name appears.
// Asks without blocking; until the first answer there is no host.
class StatusNotifierHostWatch final : public QObject {
    Q_OBJECT

public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

    StatusNotifierHostWatch(QDBusConnection connection, std::function<void()> onChanged, QObject* parent = nullptr);

    bool hasHost() const { return m_hasHost; }

private Q_SLOTS:
    void ask();
    void forget();

private:
    void set(bool hasHost);

    QDBusConnection m_connection;
    std::function<void()> m_onChanged;
    QDBusServiceWatcher* m_serviceWatcher;
    bool m_hasHost = false;
    quint64 m_question = 0; // answers to an earlier question are stale
};

} // namespace tarnwick
