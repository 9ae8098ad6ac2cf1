/*
 * Gives each scheduled action its own one-shot timer, owned by the returned token, so the caller
 * must hold the token for as long as the action should stay due.
 */
#include "conversation/coordinator/TimerOverlayRetentionScheduler.h"

#include "support/OneShotTimer.h"

#include <chrono>

namespace tarnwick {
namespace {

class TimerOverlayRetentionToken final : public OverlayRetentionToken {
public:
    TimerOverlayRetentionToken(std::chrono::milliseconds delay, std::function<void()> action)
        : m_timer(delay, std::move(action))
    {
    }

    void cancel() override { m_timer.cancel(); }

private:
    OneShotTimer m_timer;
};

} // namespace

std::unique_ptr<OverlayRetentionToken> TimerOverlayRetentionScheduler::schedule(
    double after, std::function<void()> action)
{
    // Rounds to the nearest millisecond instead of truncating: 180.0 becomes 180000 ms, 0.0006
    // becomes 1 ms.
    const auto delay = std::chrono::round<std::chrono::milliseconds>(std::chrono::duration<double>(after));
    return std::make_unique<TimerOverlayRetentionToken>(delay, std::move(action));
}

} // namespace tarnwick
