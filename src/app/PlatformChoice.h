#pragma once

#include "platform/capture/DisplayAccess.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarnwick {

// The Qt platform to start on. Global shortcuts and screen capture need X11, so wherever an X
// display answers (also XWayland inside a Wayland session) the application runs on xcb;
// without one it starts on Qt's own choice and says once what is missing. With no display at
// all Qt could only abort, so the program says why and ends instead, unless the user chose Qt's
// platform.
struct PlatformChoice {
    std::optional<QByteArray> platformName; // for QT_QPA_PLATFORM
    std::optional<QString> notice; // for standard error
    std::optional<QString> failure; // for standard error; the program then ends with status 1
};

PlatformChoice choosePlatform(const SessionEnvironment& environment, const DisplayConnector& connect);

} // namespace tarnwick
