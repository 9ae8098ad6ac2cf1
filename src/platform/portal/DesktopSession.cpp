#include "platform/portal/DesktopSession.h"

#include "platform/portal/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace tarnwick {
namespace {

// The portal starts on demand on the first call; a desktop that does not answer by then has none.
constexpr int portalAnswerTimeoutMilliseconds = 5000;

} // namespace

DesktopSessionKind desktopSessionKind(const QProcessEnvironment& environment)
{
    if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        || environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QStringLiteral("wayland"))
        return DesktopSessionKind::wayland;
    return DesktopSessionKind::x11;
}

std::optional<uint> portalInterfaceVersion(const QDBusConnection& connection, const QString& interface)
{
    if (!connection.isConnected())
        return std::nullopt;
    QDBusMessage get = QDBusMessage::createMethodCall(
        portal::service, portal::path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({interface, QStringLiteral("version")});
    const QDBusMessage reply = connection.call(get, QDBus::Block, portalAnswerTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const uint version = reply.arguments().first().value<QDBusVariant>().variant().toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return version;
}

} // namespace tarnwick
