#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

namespace tarnwick {

// Whether the desktop asks for reduced motion: GNOME's "enable-animations" as the settings portal
// (org.freedesktop.portal.Settings on the session bus) reports it, followed when it changes.
// Motion stays on until the portal answers, and when there is no portal.
class DesktopMotionPreference final : public QObject {
    Q_OBJECT

public:
    static constexpr char16_t portalService[] = u"org.freedesktop.portal.Desktop";

    // `service` is the portal's bus name.
    explicit DesktopMotionPreference(QDBusConnection bus = QDBusConnection::sessionBus(),
        QString service = QString::fromUtf16(portalService), QObject* parent = nullptr);

    bool reducesMotion() const { return m_reducesMotion; }

    // The application's preference, created (and asked) on first use.
    static DesktopMotionPreference& shared();

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void settingChanged(const QDBusMessage& message);

private:
    void apply(const QVariant& enableAnimations);

    QDBusConnection m_bus;
    bool m_reducesMotion = false;
};

} // namespace tarnwick
