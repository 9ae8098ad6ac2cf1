#pragma once

namespace tarnwick {

// Whether this process may capture the screen, and the way to the place where that is granted.
// Only checks; never asks.
class ScreenRecordingPermissionProviding {
public:
    virtual ~ScreenRecordingPermissionProviding() = default;

    virtual bool hasPermission() const = 0;
    // Whether the desktop has a setting for the permission that openSystemSettings() can open.
    virtual bool hasSystemSettings() const = 0;
    // Opens the desktop's setting for the permission; true when one was opened.
    virtual bool openSystemSettings() = 0;
};

} // namespace tarnwick
