#pragma once

#include <functional>
#include <utility>

namespace tarnwick {

// Calls `callback` with `arguments` when it is set and returns its result; an unset callback
// returns a default result (false: not handled). The call goes through a copy, as it may replace
// or clear the original (a surface's handler closing that very surface).
template <typename Result, typename... Parameters, typename... Arguments>
Result runCallback(const std::function<Result(Parameters...)>& callback, Arguments&&... arguments)
{
    if (const auto copy = callback)
        return copy(std::forward<Arguments>(arguments)...);
    return Result();
}

} // namespace tarnwick
