#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tarnwick {

// The session variables that decide whether an X11 display can be reached.
struct SessionEnvironment {
    QByteArray display;
    QByteArray waylandDisplay;
    QByteArray sessionType;
    QByteArray qtPlatform; // QT_QPA_PLATFORM, when the user chose Qt's platform

    static SessionEnvironment current();
};

// Whether a connection to the named X11 display succeeds.
using DisplayConnector = std::function<bool(const QByteArray& displayName)>;

// Why the screens cannot be captured in this session, or nothing when an X11 display answers.
// Checked before Qt starts, because Qt aborts when its display cannot be opened.
std::optional<QString> displayProblem(const SessionEnvironment& environment, const DisplayConnector& connect);

// Connects to the X server for real and disconnects again.
bool canConnectToX11(const QByteArray& displayName);

} // namespace tarnwick
