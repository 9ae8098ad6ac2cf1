#pragma once

namespace tarnwick {

// The statuses the capture service tells apart: 0 saved, 1 cancelled by the user, anything else a
// failure whose one-line reason is on standard error.
enum class ExitStatus : int {
    saved = 0,
    cancelled = 1,
    usage = 2,
    failed = 3,
};

} // namespace tarnwick
