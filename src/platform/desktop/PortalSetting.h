#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariant>

namespace tarnwick {

// One setting of the desktop as the settings portal (org.freedesktop.portal.Settings on the
// session bus) reports it: read once, then followed through SettingChanged. Nothing is reported
// when there is no portal or it does not know the setting.
class PortalSetting final : public QObject {
    Q_OBJECT

public:
    static constexpr char16_t portalService[] = u"org.freedesktop.portal.Desktop";

    // `service` is the portal's bus name; `settingsNamespace` and `key` name the setting.
    PortalSetting(
        QDBusConnection bus, const QString& service, QString settingsNamespace, QString key, QObject* parent = nullptr);

Q_SIGNALS:
    // The setting's value, unwrapped from its variants; on the first answer and on every change.
    void valueChanged(const QVariant& value);

private Q_SLOTS:
    void settingChanged(const QDBusMessage& message);

private:
    QString m_namespace;
    QString m_key;
};

} // namespace tarnwick
