#pragma once

#include <functional>

namespace tarnwick {

// Calls `callback` when it is set. The call goes through a copy, as it may replace or clear the
// original (a surface's handler closing that very surface).
inline void runCallback(const std::function<void()>& callback)
{
    if (const auto copy = callback)
        copy();
}

} // namespace tarnwick
