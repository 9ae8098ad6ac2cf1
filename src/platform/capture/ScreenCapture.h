#pragma once

#include "platform/capture/ExitStatus.h"

#include <QString>

namespace tarnwick {

struct CaptureResult {
    ExitStatus status;
    // The one line for standard error; empty unless the capture failed.
    QString message;
};

// One interactive capture into `outputPath`: grabs the screens, lets the user select, and saves
// the selected pixels. Needs the Qt application object on the xcb platform.
CaptureResult runCapture(const QString& outputPath);

} // namespace tarnwick
