/*
 * Answers the permission question afresh on each call from two strings fixed at construction, so a
 * capture program installed or removed meanwhile changes the next answer without a new object.
 */
#include "platform/permission/X11ScreenRecordingPermissionProvider.h"

#include <QFileInfo>

namespace tarnwick {

X11ScreenRecordingPermissionProvider::X11ScreenRecordingPermissionProvider(
    QString captureProgramPath, QString platformName)
    : m_captureProgramPath(std::move(captureProgramPath)),
      m_platformName(std::move(platformName))
{
}

bool X11ScreenRecordingPermissionProvider::hasPermission() const
{
    const QFileInfo program(m_captureProgramPath);
    return m_platformName == QStringLiteral("xcb") && program.isFile() && program.isExecutable();
}

} // namespace tarnwick
