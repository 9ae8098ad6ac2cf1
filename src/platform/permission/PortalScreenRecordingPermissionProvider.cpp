/*
 * Counts capture as permitted when a version of the Screenshot portal interface is found; its
 * number does not matter, and the lookup is repeated on each call.
 */
#include "platform/permission/PortalScreenRecordingPermissionProvider.h"

#include "platform/portal/DesktopSession.h"

namespace tarnwick {

PortalScreenRecordingPermissionProvider::PortalScreenRecordingPermissionProvider(QDBusConnection connection)
    : m_connection(std::move(connection))
{
}

bool PortalScreenRecordingPermissionProvider::hasPermission() const
{
    return portalInterfaceVersion(m_connection, QStringLiteral("org.freedesktop.portal.Screenshot")).has_value();
}

} // namespace tarnwick
