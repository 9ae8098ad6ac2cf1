#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QDBusServiceWatcher;

namespace tarnwick {

// Waits a while for a tray host: a panel that starts with the session may come up a few seconds
// after the application. Looks again whenever a StatusNotifier host registers on the session bus
// and, for XEmbed trays (whose arrival Qt tells no one of), every few hundred milliseconds.
// Reports once: true as soon as a host is there, false when the time is up.
class SystemTrayWait final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds recheckInterval {250};

    SystemTrayWait(std::function<bool()> isSystemTrayAvailable, std::chrono::milliseconds patience,
        std::function<void(bool found)> onFinished, QObject* parent = nullptr);

private:
    void check();
    void finish(bool found);

    std::function<bool()> m_isSystemTrayAvailable;
    std::function<void(bool found)> m_onFinished;
    QTimer m_recheck;
    QTimer m_deadline;
    QDBusServiceWatcher* m_hostWatcher;
};

} // namespace tarnwick
