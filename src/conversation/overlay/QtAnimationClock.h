#pragma once

#include "conversation/overlay/AnimationClock.h"

#include <QElapsedTimer>

namespace tarnwick {

// The event loop's timers and a monotonic clock.
class QtAnimationClock final : public AnimationClock {
public:
    QtAnimationClock();

    std::chrono::milliseconds now() const override;
    std::unique_ptr<Call> callAfter(std::chrono::milliseconds delay, std::function<void()> action) override;

private:
    QElapsedTimer m_elapsed;
};

} // namespace tarnwick
