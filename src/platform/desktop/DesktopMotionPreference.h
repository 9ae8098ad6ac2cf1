#pragma once

#include "platform/desktop/PortalSetting.h"

#include <QDBusConnection>
#include <QObject>

namespace tarnwick {

// Whether the desktop asks for reduced motion: GNOME's "enable-animations" as the settings portal
// reports it, followed when it changes. Motion stays on until the portal answers, and when there
// is no portal.
class DesktopMotionPreference final : public QObject {
    Q_OBJECT

public:
    static constexpr const char16_t* portalService = PortalSetting::portalService;

    // `service` is the portal's bus name.
    explicit DesktopMotionPreference(QDBusConnection bus = QDBusConnection::sessionBus(),
        const QString& service = QString::fromUtf16(portalService), QObject* parent = nullptr);

    bool reducesMotion() const { return m_reducesMotion; }

    // The application's preference, created (and asked) on first use.
    static DesktopMotionPreference& shared();

Q_SIGNALS:
    void changed();

private:
    void apply(const QVariant& enableAnimations);

    bool m_reducesMotion = false;
};

} // namespace tarnwick
