#include "app/PlatformChoice.h"

namespace tarnwick {

PlatformChoice choosePlatform(const SessionEnvironment& environment, const DisplayConnector& connect)
{
    if (!environment.display.isEmpty() && connect(environment.display))
        return {QByteArrayLiteral("xcb"), std::nullopt};
    const QString reason = environment.display.isEmpty()
        ? QStringLiteral("no X11 display is available")
        : QStringLiteral("the X11 display \"%1\" cannot be opened").arg(QString::fromLocal8Bit(environment.display));
    return {std::nullopt,
        QStringLiteral("Tarnwick: %1, so global shortcuts and screen capture are off. They need an X11 session "
                       "(or XWayland).")
            .arg(reason)};
}

} // namespace tarnwick
