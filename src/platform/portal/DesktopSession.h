#pragma once

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace tarnwick {

// Whether the desktop session is X11 or Wayland. In a Wayland session the windows still run on
// XWayland, but X11 key grabs and screen grabs reach only XWayland clients there.
enum class DesktopSessionKind { x11, wayland };

// Wayland when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland"; X11 otherwise.
DesktopSessionKind desktopSessionKind(const QProcessEnvironment& environment);

// The version the desktop portal reports for `interface` (e.g.
// "org.freedesktop.portal.GlobalShortcuts"); nothing when the portal or that interface does not
// answer within a few seconds.
std::optional<uint> portalInterfaceVersion(const QDBusConnection& connection, const QString& interface);

// The same question without waiting: `onAnswer` runs on a later loop turn with the version, or
// with nothing when the portal or the interface is not there or has not answered in half a
// minute (a portal that is still starting at login answers late). Never after `context` is gone.
void askPortalInterfaceVersion(const QDBusConnection& connection, const QString& interface, QObject& context,
    std::function<void(std::optional<uint> version)> onAnswer);

} // namespace tarnwick
