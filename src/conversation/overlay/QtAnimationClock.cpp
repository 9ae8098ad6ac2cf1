/*
 * Supplies fades with elapsed time and one-shot delayed calls.
 */
#include "conversation/overlay/QtAnimationClock.h"

#include "support/OneShotTimer.h"

namespace tarnwick {
namespace {

class TimerCall final : public AnimationClock::Call {
public:
    TimerCall(std::chrono::milliseconds delay, std::function<void()> action) : m_timer(delay, std::move(action)) { }

private:
    OneShotTimer m_timer;
};

} // namespace

QtAnimationClock::QtAnimationClock()
{
    // An elapsed timer has no meaningful reading until it is started.
    m_elapsed.start();
}

std::chrono::milliseconds QtAnimationClock::now() const
{
    return std::chrono::milliseconds(m_elapsed.elapsed());
}

std::unique_ptr<AnimationClock::Call> QtAnimationClock::callAfter(
    std::chrono::milliseconds delay, std::function<void()> action)
{
    // The handle owns the timer, so a caller must keep it until the action has run.
    return std::make_unique<TimerCall>(delay, std::move(action));
}

} // namespace tarnwick
