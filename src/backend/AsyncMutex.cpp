#include "backend/AsyncMutex.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tarnwick {

bool AsyncMutex::Acquire::await_ready() const noexcept
{
    if (m_mutex->m_locked)
        return false;
    m_mutex->m_locked = true;
    return true;
}

void AsyncMutex::Acquire::await_suspend(std::coroutine_handle<> handle)
{
    m_mutex->m_waiters.push_back(handle);
}

void AsyncMutex::unlock()
{
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // The mutex passes straight to the next waiter and stays locked.
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace tarnwick
