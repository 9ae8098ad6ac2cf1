#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tarnwick {

// Time for small interface animations, injected so that tests advance it by hand.
class AnimationClock {
public:
    // A scheduled call; destroying it cancels the call, also from inside the call itself.
    class Call {
    public:
        virtual ~Call() = default;
    };

    virtual ~AnimationClock() = default;
    // Monotonic; only differences between two readings mean anything.
    virtual std::chrono::milliseconds now() const = 0;
    // Runs the action once on the main thread after the delay, unless the call is destroyed first.
    virtual std::unique_ptr<Call> callAfter(std::chrono::milliseconds delay, std::function<void()> action) = 0;
};

} // namespace tarnwick
