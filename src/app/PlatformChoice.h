#pragma once

#include "platform/capture/DisplayAccess.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarnwick {

// The Qt platform to start on. Global shortcuts and screen capture need X11, so wherever an X
// display answers (also XWayland inside a Wayland session) the application runs on xcb;
// without one it starts on Qt's own choice and says once what is missing.
struct PlatformChoice {
    std::optional<QByteArray> platformName; // for QT_QPA_PLATFORM
    std::optional<QString> notice; // for standard error
};

PlatformChoice choosePlatform(const SessionEnvironment& environment, const DisplayConnector& connect);

} // namespace tarnwick
