#pragma once

#include <exception>
#include <stdexcept>
#include <stop_token>

namespace tarnwick {

// Ends a wait whose stop token asked to stop. Flows treat it as a quiet end, never as a failure.
class CancellationError final : public std::runtime_error {
public:
    CancellationError() : std::runtime_error("The operation was cancelled.") { }
};

// Ends the flow with CancellationError once `token` has asked to stop.
inline void throwIfStopped(const std::stop_token& token)
{
    if (token.stop_requested())
        throw CancellationError();
}

inline bool isCancellationError(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace tarnwick
