#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

namespace test {

// Bus names of this test process's own: tests in other processes share the session bus.
QString uniqueBusName(const char* role);

// A service registered on a bus connection of its own (like another process) for its lifetime.
class BusService {
public:
    BusService(const QString& name, const QString& path, QObject& object);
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

} // namespace test
