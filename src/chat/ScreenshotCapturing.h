#pragma once

#include "chat/CapturedScreenshot.h"

#include <QCoroTask>

#include <stop_token>

namespace tarnwick {

// Takes one interactive screenshot. Fails with ScreenshotCaptureError, with the platform's error
// when the screenshot program cannot be launched, or with CancellationError after a stop.
class ScreenshotCapturing {
public:
    virtual ~ScreenshotCapturing() = default;
    virtual QCoro::Task<CapturedScreenshot> captureInteractive(std::stop_token token) = 0;
};

} // namespace tarnwick
