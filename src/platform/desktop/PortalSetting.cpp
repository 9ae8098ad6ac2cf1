/*
 * Subscribes to the portal's change signal, then reads the current value once without blocking.
 * Both paths strip the variant wrappers and end in valueChanged, so a listener handles the first
 * value and later ones alike. A failed read emits nothing and leaves the subscription in place.
 */
#include "platform/desktop/PortalSetting.h"

#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace tarnwick {

namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
constexpr int readTimeoutMs = 2000;

// The portal's Read wraps the value in one more variant than ReadOne does.
QVariant unwrapped(QVariant value)
{
    // Peels any depth of nesting: a 1 wrapped twice and a 1 wrapped once both come out as a plain
    // 1.
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

PortalSetting::PortalSetting(
    QDBusConnection bus, const QString& service, QString settingsNamespace, QString key, QObject* parent)
    : QObject(parent),
      m_namespace(std::move(settingsNamespace)),
      m_key(std::move(key))
{
    if (!bus.isConnected())
        return;
    // Subscribing before the read means that a change made while the read is under way is still
    // seen.
    bus.connect(service, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
        SLOT(settingChanged(QDBusMessage)));
    QDBusMessage read = QDBusMessage::createMethodCall(service, portalPath, settingsInterface, QStringLiteral("Read"));
    read << m_namespace << m_key;
    // The watcher is a child of this object, so destroying the setting also drops a pending
    // answer.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            Q_EMIT valueChanged(unwrapped(reply.arguments().constFirst()));
        watcher->deleteLater();
    });
}

void PortalSetting::settingChanged(const QDBusMessage& message)
{
    // The whole message: slot parameters of variant type are refused by the bus connection.
    const QList<QVariant> arguments = message.arguments();
    // The portal sends this signal for other settings too, so namespace and key must both match
    // before the third argument, the value, is passed on.
    if (arguments.size() == 3 && arguments[0].toString() == m_namespace && arguments[1].toString() == m_key)
        Q_EMIT valueChanged(unwrapped(arguments[2]));
}

} // namespace tarnwick
