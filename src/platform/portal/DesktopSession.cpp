/*
 * Decides the session kind from environment variables and asks the desktop portal over D-Bus for
 * an interface's version, either blocking or through a callback. Both ways send the same property
 * request and unpack the reply with the same helper, so they differ only in how they wait and for
 * how long. A missing bus connection, an error reply and a value that is no number all come out as
 * an empty optional.
 */
#include "platform/portal/DesktopSession.h"

#include "platform/portal/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QTimer>

namespace tarnwick {
namespace {

// The portal starts on demand on the first call; a desktop that does not answer by then has none.
constexpr int portalAnswerTimeoutMilliseconds = 5000;
constexpr int latePortalAnswerTimeoutMilliseconds = 30'000;

QDBusMessage versionQuestion(const QString& interface)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        portal::service, portal::path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({interface, QStringLiteral("version")});
    return get;
}

std::optional<uint> versionIn(const QVariant& answer)
{
    bool ok = false;
    // The property comes wrapped in a D-Bus variant, so the number sits one level down; an answer
    // of another type unwraps to an invalid variant, which fails the conversion.
    const uint version = answer.value<QDBusVariant>().variant().toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return version;
}

} // namespace

DesktopSessionKind desktopSessionKind(const QProcessEnvironment& environment)
{
    // Either variable is enough: a set WAYLAND_DISPLAY wins even when XDG_SESSION_TYPE says "x11".
    if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        || environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QStringLiteral("wayland"))
        return DesktopSessionKind::wayland;
    return DesktopSessionKind::x11;
}

std::optional<uint> portalInterfaceVersion(const QDBusConnection& connection, const QString& interface)
{
    if (!connection.isConnected())
        return std::nullopt;
    const QDBusMessage reply
        = connection.call(versionQuestion(interface), QDBus::Block, portalAnswerTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return versionIn(reply.arguments().first());
}

void askPortalInterfaceVersion(const QDBusConnection& connection, const QString& interface, QObject& context,
    std::function<void(std::optional<uint> version)> onAnswer)
{
    if (!connection.isConnected()) {
        // Even this failure known at once goes through the event loop, so the callback does not
        // run before this function has returned.
        QTimer::singleShot(0, &context, [onAnswer = std::move(onAnswer)] { onAnswer(std::nullopt); });
        return;
    }
    // The context is both parent and receiver, so its destruction takes the watcher and the
    // connection with it.
    auto* watcher = new QDBusPendingCallWatcher(
        connection.asyncCall(versionQuestion(interface), latePortalAnswerTimeoutMilliseconds), &context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context,
        [onAnswer = std::move(onAnswer)](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusMessage reply = call->reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                onAnswer(std::nullopt);
                return;
            }
            onAnswer(versionIn(reply.arguments().first()));
        });
}

} // namespace tarnwick
