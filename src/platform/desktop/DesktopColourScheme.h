#pragma once

#include "platform/desktop/PortalSetting.h"

#include <QDBusConnection>
#include <QObject>

namespace tarnwick {

// The desktop's light or dark preference: "color-scheme" of "org.freedesktop.appearance" as the
// settings portal reports it, followed when it changes. No preference until the portal answers,
// and when there is no portal.
class DesktopColourScheme final : public QObject {
    Q_OBJECT

public:
    enum class Scheme { noPreference, dark, light };

    // `service` is the portal's bus name.
    explicit DesktopColourScheme(QDBusConnection bus = QDBusConnection::sessionBus(),
        const QString& service = QString::fromUtf16(PortalSetting::portalService), QObject* parent = nullptr);

    Scheme scheme() const { return m_scheme; }

Q_SIGNALS:
    void changed();

private:
    void apply(const QVariant& value);

    Scheme m_scheme = Scheme::noPreference;
};

} // namespace tarnwick
