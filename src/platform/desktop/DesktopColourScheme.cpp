/*
 * Maps the portal's colour-scheme number to a Scheme and announces it when it differs from the one
 * held. The first answer and later changes both arrive through apply, so callers read scheme() and
 * listen for changed().
 */
#include "platform/desktop/DesktopColourScheme.h"

namespace tarnwick {

DesktopColourScheme::DesktopColourScheme(QDBusConnection bus, const QString& service, QObject* parent) : QObject(parent)
{
    auto* setting = new PortalSetting(
        std::move(bus), service, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), this);
    // Connecting after construction misses nothing, because the portal's answer arrives only
    // through the event loop.
    connect(setting, &PortalSetting::valueChanged, this, &DesktopColourScheme::apply);
}

void DesktopColourScheme::apply(const QVariant& value)
{
    // 0 is no preference, 1 prefers dark, 2 prefers light; anything else counts as none.
    bool isNumber = false;
    // A value that does not convert leaves isNumber false and so resets the scheme to no
    // preference.
    const uint number = value.toUInt(&isNumber);
    Scheme scheme = Scheme::noPreference;
    if (isNumber && number == 1)
        scheme = Scheme::dark;
    else if (isNumber && number == 2)
        scheme = Scheme::light;
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    Q_EMIT changed();
}

} // namespace tarnwick
