#pragma once

#include <QString>

namespace tarnwick {

// What the guide's Screen Recording row says under its title: "Granted" when capture is possible;
// otherwise that capture is unavailable and why. Off X11 (Qt's platform other than "xcb") there is
// no X11 display to capture; on X11 the capture program is what is missing.
QString screenCaptureStatusText(bool hasPermission, const QString& platformName);

} // namespace tarnwick
