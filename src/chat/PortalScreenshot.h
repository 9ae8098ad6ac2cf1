#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>

#include <stop_token>

namespace tarnwick {

// Takes one screenshot through the desktop's Screenshot portal with its own interactive region
// picker, and copies the PNG picture it answers with to `pngPath` (created readable by the user
// alone) off the GUI thread; any other file is ScreenshotCaptureError::unreadableImage(). A
// cancel by the user fails with ScreenshotCaptureError::cancelled(), any other failure with
// screenshotToolFailed() carrying the reason; a stop closes the request and ends with
// CancellationError.
QCoro::Task<void> capturePortalScreenshot(QDBusConnection connection, QString pngPath, std::stop_token token);

} // namespace tarnwick
