#pragma once

#include "support/DeleteLater.h"

#include <QTimer>

#include <chrono>
#include <functional>

namespace tarnwick {

// Runs an action once on this thread's event loop after a delay, unless cancelled or destroyed
// first. Safe to cancel or destroy from inside the action itself.
class OneShotTimer {
public:
    OneShotTimer(std::chrono::milliseconds delay, std::function<void()> action);
    ~OneShotTimer();

    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    void cancel();

private:
    DeleteLaterPointer<QTimer> m_timer;
};

} // namespace tarnwick
