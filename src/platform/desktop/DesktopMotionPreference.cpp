/*
 * Keeps a reduced-motion flag that is the inverse of the desktop's animation setting and signals
 * when it flips. PortalSetting feeds apply with the first answer and with later changes.
 */
#include "platform/desktop/DesktopMotionPreference.h"

#include <QCoreApplication>

namespace tarnwick {

DesktopMotionPreference::DesktopMotionPreference(QDBusConnection bus, const QString& service, QObject* parent)
    : QObject(parent)
{
    auto* setting = new PortalSetting(std::move(bus), service, QStringLiteral("org.gnome.desktop.interface"),
        QStringLiteral("enable-animations"), this);
    connect(setting, &PortalSetting::valueChanged, this, &DesktopMotionPreference::apply);
}

DesktopMotionPreference& DesktopMotionPreference::shared()
{
    // The application object owns the instance, so qApp must exist before the first call.
    static DesktopMotionPreference* preference
        = new DesktopMotionPreference(QDBusConnection::sessionBus(), QString::fromUtf16(portalService), qApp);
    return *preference;
}

void DesktopMotionPreference::apply(const QVariant& enableAnimations)
{
    // Other types are ignored, not converted, and the last state stays. A real false gives reduces
    // = true.
    if (enableAnimations.metaType() != QMetaType::fromType<bool>())
        return;
    const bool reduces = !enableAnimations.toBool();
    if (reduces == m_reducesMotion)
        return;
    m_reducesMotion = reduces;
    Q_EMIT changed();
}

} // namespace tarnwick
