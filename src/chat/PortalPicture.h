#pragma once

#include "chat/ScreenshotCaptureError.h"

#include <QString>

#include <atomic>
#include <optional>

namespace tarnwick {

// Portals answer with PNG pictures; a larger file than this is no screenshot.
inline constexpr qint64 maximumPortalPictureBytes = 256LL * 1024 * 1024;

// Copies the picture a Screenshot portal saved at `source` to a new file `pngPath`, created
// readable by the user alone. Only a regular file reached without following a link, at most
// maximumPortalPictureBytes long and starting like a PNG, is copied; opening never waits on a FIFO
// or device. Gives the capture error for anything else, and then, or when `abandoned` is set by the
// end, leaves nothing at `pngPath`. Blocks on the disk: call it off the GUI thread.
std::optional<ScreenshotCaptureError> copyPortalPicture(
    const QString& source, const QString& pngPath, const std::atomic_bool& abandoned);

} // namespace tarnwick
