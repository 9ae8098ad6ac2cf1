/*
 * Turns a portal method call, whose real answer comes as a separate D-Bus signal, into one
 * finished() signal or an awaitable coroutine. The constructor subscribes to the path it predicts
 * from its own token and then sends the call; the call's reply either reports an error or names
 * the handle, which replaces the predicted one if it differs. A Response and a call error both go
 * through finish(), which keeps the first outcome and ignores later ones.
 */
#include "platform/portal/PortalRequest.h"

#include "support/SignalWait.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUuid>

namespace tarnwick {
namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

QString portal::newToken()
{
    // Id128 gives 32 hex digits without braces or hyphens, so the token fits into an object path,
    // whose elements allow only letters, digits and underscores.
    return QStringLiteral("tarnwick_") + QUuid::createUuid().toString(QUuid::Id128);
}

QString portal::objectPath(const QDBusConnection& connection, const QString& kind, const QString& token)
{
    // A unique bus name such as ":1.42" becomes "1_42": the colon is cut off and the dot replaced,
    // as neither may stand in an object path.
    QString sender = connection.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("%1/%2/%3/%4").arg(path, kind, sender, token);
}

PortalRequest::PortalRequest(QDBusConnection connection, const QString& interface, const QString& method,
    QVariantList arguments, QVariantMap options, QObject* parent)
    : QObject(parent),
      m_connection(std::move(connection))
{
    const QString token = portal::newToken();
    options.insert(QStringLiteral("handle_token"), token);
    listen(portal::objectPath(m_connection, QStringLiteral("request"), token));

    QDBusMessage call = QDBusMessage::createMethodCall(portal::service, portal::path, interface, method);
    arguments.append(options);
    call.setArguments(arguments);
    // Interactive requests wait for the user: the answer comes as a signal, the call returns at once.
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        // A failed call has no Response to wait for, so the error itself becomes the outcome.
        if (reply.isError()) {
            finish({PortalResponse::failed, {}, reply.error().message()});
            return;
        }
        // Portals before 0.9 choose the path themselves.
        if (const QString handle = reply.value().path(); handle != m_handle && !m_response)
            listen(handle);
    });
}

void PortalRequest::listen(const QString& handle)
{
    // The handle is empty only on the first call; after that the old subscription is dropped
    // first, so a single path is listened to at a time.
    if (!m_handle.isEmpty())
        m_connection.disconnect(portal::service, m_handle, requestInterface, QStringLiteral("Response"), this,
            SLOT(handleResponse(uint, QVariantMap)));
    m_handle = handle;
    m_connection.connect(portal::service, m_handle, requestInterface, QStringLiteral("Response"), this,
        SLOT(handleResponse(uint, QVariantMap)));
}

void PortalRequest::close()
{
    if (m_response)
        return;
    m_connection.send(
        QDBusMessage::createMethodCall(portal::service, m_handle, requestInterface, QStringLiteral("Close")));
    m_connection.disconnect(portal::service, m_handle, requestInterface, QStringLiteral("Response"), this,
        SLOT(handleResponse(uint, QVariantMap)));
}

void PortalRequest::handleResponse(uint code, const QVariantMap& results)
{
    finish({code, results, {}});
}

void PortalRequest::finish(PortalResponse response)
{
    if (m_response)
        return;
    // Stored before the signal goes out, because receivers read response() when it arrives.
    m_response = std::move(response);
    m_connection.disconnect(portal::service, m_handle, requestInterface, QStringLiteral("Response"), this,
        SLOT(handleResponse(uint, QVariantMap)));
    Q_EMIT finished();
}

QCoro::Task<PortalResponse> requestPortal(QDBusConnection connection, QString interface, QString method,
    QVariantList arguments, QVariantMap options, std::stop_token token)
{
    PortalRequest request(std::move(connection), interface, method, std::move(arguments), std::move(options));
    // Capturing by reference works because the request lives in the coroutine's frame, which lasts
    // across the suspension.
    std::function<void()> abandon = [&request] { request.close(); };
    SignalWait wait = waitForSignals(&request, std::move(token), std::move(abandon), &PortalRequest::finished);
    co_await std::move(wait);
    // Holds a value here: finished() is emitted only after finish() has stored the response, and a
    // stop leaves the wait by exception.
    co_return *request.response();
}

} // namespace tarnwick
