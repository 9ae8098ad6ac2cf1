#pragma once

#include <functional>
#include <utility>

namespace tarnwick {

// Calls `callback` with `arguments` when it is set. The call goes through a copy, as it may
// replace or clear the original (a surface's handler closing that very surface).
template <typename... Parameters, typename... Arguments>
void runCallback(const std::function<void(Parameters...)>& callback, Arguments&&... arguments)
{
    if (const auto copy = callback)
        copy(std::forward<Arguments>(arguments)...);
}

} // namespace tarnwick
