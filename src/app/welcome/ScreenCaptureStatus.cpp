/*
 * Tests the permission first, so the platform name matters only for choosing the reason why
 * capture is unavailable.
 */
#include "app/welcome/ScreenCaptureStatus.h"

namespace tarnwick {

QString screenCaptureStatusText(bool hasPermission, const QString& platformName)
{
    if (hasPermission)
        return QStringLiteral("Granted");
    if (platformName != QStringLiteral("xcb"))
        return QStringLiteral("Unavailable: no X11 display");
    return QStringLiteral("Unavailable: capture program missing");
}

} // namespace tarnwick
