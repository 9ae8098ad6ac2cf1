#pragma once

#include "platform/permission/ScreenRecordingPermissionProviding.h"

#include <QDBusConnection>

namespace tarnwick {

// In a Wayland session the desktop's Screenshot portal takes every capture and asks the user
// itself: the permission holds when that portal answers. There is no setting to open.
class PortalScreenRecordingPermissionProvider final : public ScreenRecordingPermissionProviding {
public:
    explicit PortalScreenRecordingPermissionProvider(QDBusConnection connection);

    bool hasPermission() const override;
    bool hasSystemSettings() const override { return false; }
    bool openSystemSettings() override { return false; }

private:
    QDBusConnection m_connection;
};

} // namespace tarnwick
