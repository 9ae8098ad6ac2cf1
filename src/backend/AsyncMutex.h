#pragma once

#include <coroutine>
#include <deque>

namespace tarnwick {

// Lets one coroutine at a time through a section that awaits inside, first come first served; the
// others wait without blocking the event loop. A waiter that gets its turn resumes on a later
// event-loop turn, never inside the releasing coroutine.
class AsyncMutex {
public:
    class [[nodiscard]] Guard {
    public:
        explicit Guard(AsyncMutex* mutex) : m_mutex(mutex) { }
        Guard(Guard&& other) noexcept : m_mutex(other.m_mutex) { other.m_mutex = nullptr; }
        Guard& operator=(Guard&&) = delete;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard()
        {
            if (m_mutex)
                m_mutex->unlock();
        }

    private:
        AsyncMutex* m_mutex;
    };

    class [[nodiscard]] Acquire {
    public:
        explicit Acquire(AsyncMutex* mutex) : m_mutex(mutex) { }
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        Guard await_resume() const noexcept { return Guard(m_mutex); }

    private:
        AsyncMutex* m_mutex;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    // co_await lock() gives a guard that holds the mutex until it is destroyed.
    Acquire lock() { return Acquire(this); }

private:
    void unlock();

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

} // namespace tarnwick
