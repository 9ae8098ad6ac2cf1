/*
 * Prefers X11: a display that is named and answers gives xcb. Without one, a Wayland display or a
 * platform set for Qt decides between a notice and a failure. Each result has exactly one of its
 * three fields set.
 */
#include "app/PlatformChoice.h"

namespace tarnwick {

PlatformChoice choosePlatform(const SessionEnvironment& environment, const DisplayConnector& connect)
{
    if (!environment.display.isEmpty() && connect(environment.display))
        return {QByteArrayLiteral("xcb"), std::nullopt, std::nullopt};
    const QString display = QString::fromLocal8Bit(environment.display);
    // Both must be empty to fail: with `qtPlatform` set, the start goes on even without a display.
    if (environment.waylandDisplay.isEmpty() && environment.qtPlatform.isEmpty()) {
        const QString missing = display.isEmpty()
            ? QStringLiteral("no X11 or Wayland display was found")
            : QStringLiteral("the X11 display \"%1\" cannot be opened").arg(display);
        return {
            std::nullopt, std::nullopt, QStringLiteral("Tarnwick needs a graphical desktop session; %1.").arg(missing)};
    }
    const QString reason = display.isEmpty() ? QStringLiteral("no X11 display is available")
                                             : QStringLiteral("the X11 display \"%1\" cannot be opened").arg(display);
    return {std::nullopt,
        QStringLiteral("Tarnwick: %1, so global shortcuts and screen capture are off. They need an X11 session "
                       "(or XWayland).")
            .arg(reason),
        std::nullopt};
}

} // namespace tarnwick
