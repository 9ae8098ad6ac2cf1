#pragma once

namespace tarnwick {

// The statuses the capture service tells apart: 0 saved, 1 cancelled by the user, anything else a
// failure whose one-line reason is on standard error.
enum class ExitStatus : int {
    Saved = 0,
    Cancelled = 1,
    Usage = 2,
    Failed = 3,
};

} // namespace tarnwick
