#include "BusStandIns.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace test {

// The process id keeps names apart between test processes: role "tray" in process 4321 gives
// "org.tarnwick.Test4321.tray". Two calls with the same role in one process give the same name.
QString uniqueBusName(const char* role)
{
    return QStringLiteral("org.tarnwick.Test%1.%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QString::fromUtf8(role));
}

PrivateBus::PrivateBus(const QString& serviceFolder)
{
    // Anyone on the bus may own any name and reach anyone: the tests play every side.
    QString configuration
        = QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                         "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>%2"
                         "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
              .arg(m_folder.path(),
                  serviceFolder.isEmpty() ? QString()
                                          : QStringLiteral("<servicedir>%1</servicedir>").arg(serviceFolder));
    const QString configurationPath = QDir(m_folder.path()).filePath(QStringLiteral("bus.conf"));
    QFile file(configurationPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration.toUtf8()) < 0) {
        m_problem = QStringLiteral("cannot write %1").arg(configurationPath);
        return;
    }
    // Flushes the configuration to disk before the daemon is started to read it.
    file.close();
    m_daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
            QStringLiteral("--config-file=") + configurationPath});
    // Waits in steps of 100 ms until the address line is complete, the daemon has exited or ten
    // seconds have passed. In the last two cases the line read below can be empty, which is what
    // marks the failure.
    const QDeadlineTimer deadline(10'000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired() && m_daemon.state() != QProcess::NotRunning)
        m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        m_problem = QStringLiteral("the private bus did not start: ")
            + QString::fromLocal8Bit(m_daemon.readAllStandardError());
}

PrivateBus::~PrivateBus()
{
    // The wait reaps the daemon before the members are destroyed; m_folder, declared first, goes
    // last, so the folder outlives the process using it.
    m_daemon.kill();
    m_daemon.waitForFinished();
}

namespace {

QDBusConnection ownConnection(const QString& name, const QString& busAddress)
{
    // Qt hands back the existing connection when a connection name is reused, so the UUID is what
    // gives each service a connection of its own.
    const QString connectionName
        = QStringLiteral("stand-in-") + name + u'-' + QUuid::createUuid().toString(QUuid::Id128);
    return busAddress.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)
                                : QDBusConnection::connectToBus(busAddress, connectionName);
}

} // namespace

BusService::BusService(const QString& name, const QString& path, QObject& object, const QString& busAddress)
    : m_connection(ownConnection(name, busAddress)),
      m_name(name)
{
    // The object is exported before the name is taken, so whoever sees the name appear can already
    // call it. The first step that fails skips the rest and leaves registered() false.
    m_registered = m_connection.isConnected()
        && m_connection.registerObject(path, &object,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties)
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

// An unknown key answers with an empty string rather than a D-Bus error.
QDBusVariant SettingsPortalStandIn::Read(const QString& settingsNamespace, const QString& key)
{
    // Read answers a variant inside a variant.
    const QVariant value = values.value(settingsNamespace + u' ' + key, QString());
    return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
}

void StatusNotifierWatcherStandIn::RegisterStatusNotifierItem(const QString& serviceOrPath)
{
    // An item may give its object path alone; its bus name is then the caller's.
    const QString item = serviceOrPath.startsWith(u'/') ? message().service() : serviceOrPath;
    // Recorded before the signal, so a listener that reads the property in response finds the
    // item. A caller ":1.42" that passes "/StatusNotifierItem" is listed as ":1.42".
    items.append(item);
    Q_EMIT StatusNotifierItemRegistered(item);
}

void StatusNotifierWatcherStandIn::RegisterStatusNotifierHost(const QString&)
{
    Q_EMIT StatusNotifierHostRegistered();
}

} // namespace test
