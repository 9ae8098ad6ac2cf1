#include "platform/desktop/DesktopMotionPreference.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace tarnwick {

namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
constexpr int readTimeoutMs = 2000;

// The portal's Read wraps the value in one more variant than ReadOne does.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

DesktopMotionPreference::DesktopMotionPreference(QDBusConnection bus, QString service, QObject* parent)
    : QObject(parent),
      m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(service, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
        SLOT(settingChanged(QDBusMessage)));
    QDBusMessage read = QDBusMessage::createMethodCall(service, portalPath, settingsInterface, QStringLiteral("Read"));
    read << interfaceNamespace << animationsKey;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            apply(reply.arguments().constFirst());
        watcher->deleteLater();
    });
}

DesktopMotionPreference& DesktopMotionPreference::shared()
{
    static DesktopMotionPreference* preference
        = new DesktopMotionPreference(QDBusConnection::sessionBus(), QString::fromUtf16(portalService), qApp);
    return *preference;
}

void DesktopMotionPreference::settingChanged(const QDBusMessage& message)
{
    // The whole message: slot parameters of variant type are refused by the bus connection.
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() == 3 && arguments[0].toString() == interfaceNamespace
        && arguments[1].toString() == animationsKey)
        apply(arguments[2]);
}

void DesktopMotionPreference::apply(const QVariant& enableAnimations)
{
    const QVariant value = unwrapped(enableAnimations);
    if (value.metaType() != QMetaType::fromType<bool>())
        return;
    const bool reduces = !value.toBool();
    if (reduces == m_reducesMotion)
        return;
    m_reducesMotion = reduces;
    Q_EMIT changed();
}

} // namespace tarnwick
