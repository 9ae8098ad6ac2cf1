#pragma once

#include "platform/permission/ScreenRecordingPermissionProviding.h"

#include <QString>

namespace tarnwick {

// X11 lets every client read the screen: the permission holds when the application runs on X11
// and the capture program is an executable file. There is no setting to open.
class X11ScreenRecordingPermissionProvider final : public ScreenRecordingPermissionProviding {
public:
    // `platformName` is Qt's platform plugin ("xcb" on X11).
    X11ScreenRecordingPermissionProvider(QString captureProgramPath, QString platformName);

    bool hasPermission() const override;
    bool hasSystemSettings() const override { return false; }
    bool openSystemSettings() override { return false; }

private:
    QString m_captureProgramPath;
    QString m_platformName;
};

} // namespace tarnwick
