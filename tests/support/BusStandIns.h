#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace test {

// Bus names of this test process's own: tests in other processes share the session bus.
QString uniqueBusName(const char* role);

// A session bus of the test's own (dbus-daemon), stopped at the end. It starts only the services
// described in `serviceFolder`, none without one.
class PrivateBus {
public:
    explicit PrivateBus(const QString& serviceFolder = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the bus did not start; problem() says why.
    QString address() const { return m_address; }
    QString problem() const { return m_problem; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_problem;
};

// A service registered on a bus connection of its own (like another process) for its lifetime:
// on the session bus, or on the bus at `busAddress`.
class BusService {
public:
    BusService(const QString& name, const QString& path, QObject& object, const QString& busAddress = {});
    ~BusService();
    BusService(const BusService&) = delete;
    BusService& operator=(const BusService&) = delete;

    bool registered() const { return m_registered; }

private:
    QDBusConnection m_connection;
    QString m_name;
    bool m_registered = false;
};

// The desktop's settings portal, answering from `values` ("namespace key" to value); change() sets
// a value and announces it as the portal does.
class SettingsPortalStandIn final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    static constexpr char16_t path[] = u"/org/freedesktop/portal/desktop";

    QMap<QString, QVariant> values;

    void change(const QString& settingsNamespace, const QString& key, const QVariant& value);

public Q_SLOTS:
    QDBusVariant Read(const QString& settingsNamespace, const QString& key);

Q_SIGNALS:
    void SettingChanged(const QString& settingsNamespace, const QString& key, const QDBusVariant& value);
};

// A panel's StatusNotifier watcher with its host registered: records the items that register.
class StatusNotifierWatcherStandIn final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)

public:
    static constexpr char16_t service[] = u"org.kde.StatusNotifierWatcher";
    static constexpr char16_t path[] = u"/StatusNotifierWatcher";

    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredStatusNotifierItems() const { return items; }

    // The bus names of the items, in the order they registered.
    QStringList items;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& serviceOrPath);
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();
};

} // namespace test
