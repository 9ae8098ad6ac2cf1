/*
 * Keeps at most one stop source; restart() cancels the old one before it hands out a new token.
 */
#include "support/TaskSlot.h"

namespace tarnwick {

TaskSlot::~TaskSlot()
{
    cancel();
}

std::stop_token TaskSlot::restart()
{
    cancel();
    return m_running.emplace().get_token();
}

void TaskSlot::cancel()
{
    // Raised before request_stop(), which runs stop callbacks at once, so they already see their
    // generation as outdated.
    ++m_generation;
    if (m_running) {
        m_running->request_stop();
        m_running.reset();
    }
}

void TaskSlot::finish() noexcept
{
    m_running.reset();
}

} // namespace tarnwick
