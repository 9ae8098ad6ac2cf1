#pragma once

#include <functional>
#include <memory>

namespace tarnwick {

// A pending retention action; cancelling is harmless once it ran or was cancelled.
class OverlayRetentionToken {
public:
    virtual ~OverlayRetentionToken() = default;
    virtual void cancel() = 0;
};

// Times how long a dismissed overlay keeps its conversation.
class OverlayRetentionScheduling {
public:
    virtual ~OverlayRetentionScheduling() = default;
    // Runs the action once on the main thread after the delay (in seconds) unless cancelled.
    virtual std::unique_ptr<OverlayRetentionToken> schedule(double after, std::function<void()> action) = 0;
};

} // namespace tarnwick
