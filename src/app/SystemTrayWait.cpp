/*
 * Looks for a tray on two triggers, a bus name's registration and a repeating timer, until one
 * look succeeds. At the deadline a last look decides the result. Both timers start in the
 * constructor, but the report comes from the event loop, not from within construction.
 */
#include "app/SystemTrayWait.h"

#include "support/RunCallback.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

namespace tarnwick {

SystemTrayWait::SystemTrayWait(std::function<bool()> isSystemTrayAvailable, std::chrono::milliseconds patience,
    std::function<void(bool found)> onFinished, QObject* parent)
    : QObject(parent),
      m_isSystemTrayAvailable(std::move(isSystemTrayAvailable)),
      m_onFinished(std::move(onFinished)),
      m_hostWatcher(new QDBusServiceWatcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
          QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForRegistration, this))
{
    connect(m_hostWatcher, &QDBusServiceWatcher::serviceRegistered, this, &SystemTrayWait::check);
    m_recheck.setInterval(recheckInterval);
    connect(&m_recheck, &QTimer::timeout, this, &SystemTrayWait::check);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(patience);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(m_isSystemTrayAvailable()); });
    m_recheck.start();
    m_deadline.start();
}

void SystemTrayWait::check()
{
    if (m_isSystemTrayAvailable())
        finish(true);
}

void SystemTrayWait::finish(bool found)
{
    // A running timer marks the wait as open. At the deadline the single-shot timer is already
    // inactive, but the recheck timer still runs, so the final report gets through.
    if (!m_deadline.isActive() && !m_recheck.isActive())
        return;
    m_recheck.stop();
    m_deadline.stop();
    m_hostWatcher->disconnect(this);
    runCallback(m_onFinished, found);
}

} // namespace tarnwick
