#pragma once

#include "conversation/coordinator/OverlayRetentionScheduling.h"

namespace tarnwick {

// Schedules on the main thread's event loop; releasing the token cancels its timer too.
class TimerOverlayRetentionScheduler final : public OverlayRetentionScheduling {
public:
    std::unique_ptr<OverlayRetentionToken> schedule(double after, std::function<void()> action) override;
};

} // namespace tarnwick
