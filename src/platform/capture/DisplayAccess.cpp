/*
 * Decides before Qt starts whether an X11 display can be reached, and words the reason when it
 * cannot. The environment is read into a plain struct and the connection test is passed in as a
 * function, so the decision itself touches neither.
 */
#include "platform/capture/DisplayAccess.h"

#include <QtGlobal>

#include <xcb/xcb.h>

namespace tarnwick {

SessionEnvironment SessionEnvironment::current()
{
    // The values fill the struct by position, so their order must match its fields.
    return {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"), qgetenv("QT_QPA_PLATFORM")};
}

std::optional<QString> displayProblem(const SessionEnvironment& environment, const DisplayConnector& connect)
{
    // An unset and an empty DISPLAY are treated alike, and the connector is not called for either.
    if (environment.display.isEmpty()) {
        if (!environment.waylandDisplay.isEmpty() || environment.sessionType == "wayland")
            return QStringLiteral("Cannot capture the screen: this Wayland session offers no X11 display "
                                  "(DISPLAY is not set), and screen capture needs X11.");
        return QStringLiteral("Cannot capture the screen: no display is available (DISPLAY is not set).");
    }
    if (!connect(environment.display))
        return QStringLiteral("Cannot capture the screen: the X11 display \"%1\" cannot be opened.")
            .arg(QString::fromLocal8Bit(environment.display));
    return std::nullopt;
}

bool canConnectToX11(const QByteArray& displayName)
{
    // xcb_connect returns a connection object even on failure, so the error has to be queried, and
    // the object is released in both cases.
    xcb_connection_t* connection = xcb_connect(displayName.constData(), nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected;
}

} // namespace tarnwick
