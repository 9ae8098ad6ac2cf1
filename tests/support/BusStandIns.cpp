#include "BusStandIns.h"

#include <QCoreApplication>

namespace test {

QString uniqueBusName(const char* role)
{
    return QStringLiteral("org.tarnwick.Test%1.%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QString::fromUtf8(role));
}

BusService::BusService(const QString& name, const QString& path, QObject& object)
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in-") + name)),
      m_name(name)
{
    m_registered = m_connection.isConnected()
        && m_connection.registerObject(
            path, &object, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && m_connection.registerService(name);
}

BusService::~BusService()
{
    m_connection.unregisterService(m_name);
    QDBusConnection::disconnectFromBus(m_connection.name());
}

void SettingsPortalStandIn::change(const QString& settingsNamespace, const QString& key, const QVariant& value)
{
    values.insert(settingsNamespace + u' ' + key, value);
    Q_EMIT SettingChanged(settingsNamespace, key, QDBusVariant(value));
}

QDBusVariant SettingsPortalStandIn::Read(const QString& settingsNamespace, const QString& key)
{
    // Read answers a variant inside a variant.
    const QVariant value = values.value(settingsNamespace + u' ' + key, QString());
    return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
}

} // namespace test
