#pragma once

#include <coroutine>
#include <deque>
#include <optional>
#include <stop_token>

namespace tarnwick {

// Lets one coroutine at a time through a section that awaits inside, first come first served; the
// others wait without blocking the event loop. A waiter that gets its turn resumes on a later
// event-loop turn, never inside the releasing coroutine. Lives on one thread with its waiters.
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
        Acquire(AsyncMutex* mutex, std::stop_token token) : m_mutex(mutex), m_token(std::move(token)) { }
        // Moved only before it is awaited: the stop callback points at the awaited object.
        Acquire(Acquire&& other) noexcept : m_mutex(other.m_mutex), m_token(std::move(other.m_token)) { }
        Acquire& operator=(Acquire&&) = delete;
        Acquire(const Acquire&) = delete;
        Acquire& operator=(const Acquire&) = delete;

        bool await_ready();
        void await_suspend(std::coroutine_handle<> handle);
        Guard await_resume();

    private:
        friend class AsyncMutex;
        struct OnStop {
            Acquire* acquire;
            void operator()() const;
        };

        AsyncMutex* m_mutex;
        std::stop_token m_token;
        std::coroutine_handle<> m_handle;
        bool m_stopped = false;
        std::optional<std::stop_callback<OnStop>> m_onStop;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    // co_await lock() gives a guard that holds the mutex until it is destroyed. A stop of `token`
    // before the guard is given, also while waiting, ends the wait with CancellationError and
    // leaves the mutex to the others.
    Acquire lock(std::stop_token token = {}) { return Acquire(this, std::move(token)); }

private:
    void unlock();
    static void resumeLater(std::coroutine_handle<> handle);

    bool m_locked = false;
    std::deque<Acquire*> m_waiters;
};

} // namespace tarnwick
