#include "support/OneShotTimer.h"

#include <algorithm>

namespace tarnwick {

OneShotTimer::OneShotTimer(std::chrono::milliseconds delay, std::function<void()> action) : m_timer(new QTimer)
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), std::move(action));
    m_timer->start(std::max(delay, std::chrono::milliseconds(0)));
}

OneShotTimer::~OneShotTimer()
{
    cancel();
}

void OneShotTimer::cancel()
{
    if (m_timer)
        m_timer->stop();
    // The timer may be inside its own timeout: it goes on a later event-loop turn.
    m_timer.reset();
}

} // namespace tarnwick
