/*
 * Asks the watcher for its host property and keeps the latest answer. Construction, the watcher's
 * name appearing and its two host signals lead to ask(), whose reply arrives later and goes to
 * set(); losing the name leads to forget(), which needs no reply. An error counts as no host, and
 * the callback runs just when the value changes.
 */
#include "app/StatusNotifierHostWatch.h"

#include "support/RunCallback.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace tarnwick {

StatusNotifierHostWatch::StatusNotifierHostWatch(
    QDBusConnection connection, std::function<void()> onChanged, QObject* parent)
    : QObject(parent),
      m_connection(std::move(connection)),
      m_onChanged(std::move(onChanged)),
      m_serviceWatcher(new QDBusServiceWatcher(watcherService, m_connection,
          QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this))
{
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierHostWatch::ask);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceUnregistered, this, &StatusNotifierHostWatch::forget);
    const QString interface = QStringLiteral("org.kde.StatusNotifierWatcher");
    // The signals only prompt a new question: one host may leave while another stays, so the
    // property is read again.
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        m_connection.connect(watcherService, watcherPath, interface, QString::fromLatin1(signal), this, SLOT(ask()));
    ask();
}

void StatusNotifierHostWatch::ask()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments(
        {QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("IsStatusNotifierHostRegistered")});
    // With questions 1 and 2 under way the counter is 2, so answer 1 is dropped whenever it
    // arrives.
    const quint64 question = ++m_question;
    auto* answer = new QDBusPendingCallWatcher(m_connection.asyncCall(get), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (question != m_question)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *call;
        set(!reply.isError() && reply.value().variant().toBool());
    });
}

void StatusNotifierHostWatch::forget()
{
    // Outdates a question still under way, whose late answer could otherwise bring the host back.
    ++m_question;
    set(false);
}

void StatusNotifierHostWatch::set(bool hasHost)
{
    if (hasHost == m_hasHost)
        return;
    m_hasHost = hasHost;
    runCallback(m_onChanged);
}

} // namespace tarnwick
