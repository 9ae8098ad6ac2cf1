#include "backend/AsyncMutex.h"

#include "support/CancellationError.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace tarnwick {

bool AsyncMutex::Acquire::await_ready()
{
    if (m_token.stop_requested()) {
        m_stopped = true;
        return true;
    }
    if (m_mutex->m_locked)
        return false;
    m_mutex->m_locked = true;
    return true;
}

void AsyncMutex::Acquire::await_suspend(std::coroutine_handle<> handle)
{
    m_handle = handle;
    m_mutex->m_waiters.push_back(this);
    m_onStop.emplace(m_token, OnStop {this});
}

AsyncMutex::Guard AsyncMutex::Acquire::await_resume()
{
    m_onStop.reset();
    if (m_stopped)
        throw CancellationError();
    Guard guard(m_mutex);
    // A stop that came after the mutex was handed over but before this turn.
    throwIfStopped(m_token);
    return guard;
}

void AsyncMutex::Acquire::OnStop::operator()() const
{
    auto& waiters = acquire->m_mutex->m_waiters;
    const auto found = std::find(waiters.begin(), waiters.end(), acquire);
    // Gone from the queue: the mutex was already handed over and await_resume sees the stop.
    if (found == waiters.end())
        return;
    waiters.erase(found);
    acquire->m_stopped = true;
    resumeLater(acquire->m_handle);
}

void AsyncMutex::unlock()
{
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // The mutex passes straight to the next waiter and stays locked.
    Acquire* next = m_waiters.front();
    m_waiters.pop_front();
    resumeLater(next->m_handle);
}

void AsyncMutex::resumeLater(std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace tarnwick
