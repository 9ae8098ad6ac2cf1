/*
 * Sends one asynchronous search over D-Bus, suspends the coroutine until the reply is in, and
 * returns just the two match counts. A missing session bus and an error reply end in the same
 * KeychainError.
 */
#include "platform/keychain/SecretServiceSearch.h"

#include "platform/keychain/KeychainError.h"
#include "support/SignalWait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tarnwick {

using namespace Qt::StringLiterals;

QCoro::Task<SecretServiceMatches> searchSecretService(QMap<QString, QString> attributes)
{
    // Qt D-Bus can only marshal the map inside a QVariant once its type is registered, so this
    // precedes the call; repeating it does no harm.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        throw KeychainError(KeychainError::notAvailable);

    QDBusMessage message = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
        u"org.freedesktop.Secret.Service"_s, u"SearchItems"_s);
    message << QVariant::fromValue(attributes);
    QDBusPendingCallWatcher watcher(bus.asyncCall(message));
    if (!watcher.isFinished()) {
        SignalWait finished = waitForSignals(&watcher, std::stop_token {}, {}, &QDBusPendingCallWatcher::finished);
        co_await std::move(finished);
    }

    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = watcher;
    if (reply.isError())
        throw KeychainError(KeychainError::notAvailable);
    // The reply lists unlocked items first and locked ones second, the order of the struct's
    // fields.
    co_return SecretServiceMatches {reply.argumentAt<0>().size(), reply.argumentAt<1>().size()};
}

} // namespace tarnwick
