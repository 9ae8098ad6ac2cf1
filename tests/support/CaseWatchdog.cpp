/*
 * Watches the running test from a second thread, which sleeps until a test starts and then until
 * that test ends or its deadline passes. The listener callbacks publish name, number and deadline
 * under the mutex and wake the thread; a missed deadline ends the whole process.
 */
#include "CaseWatchdog.h"

#include <cstdio>
#include <cstdlib>

namespace tarnwick::test {

// The thread is the last member, so the mutex, condition and state it uses exist before it starts.
CaseWatchdog::CaseWatchdog(std::chrono::seconds limit)
    : m_limit(limit),
      m_thread([this](std::stop_token stop) { watch(std::move(stop)); })
{
}

CaseWatchdog::~CaseWatchdog()
{
    m_thread.request_stop();
    m_thread.join();
}

void CaseWatchdog::OnTestStart(const testing::TestInfo& test)
{
    {
        const std::scoped_lock lock(m_mutex);
        m_running = std::string(test.test_suite_name()) + '.' + test.name();
        ++m_started;
        m_deadline = std::chrono::steady_clock::now() + m_limit;
    }
    m_changed.notify_all();
}

void CaseWatchdog::OnTestEnd(const testing::TestInfo&)
{
    {
        const std::scoped_lock lock(m_mutex);
        m_running.clear();
    }
    m_changed.notify_all();
}

void CaseWatchdog::watch(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        if (m_running.empty()) {
            m_changed.wait(lock, stop, [this] { return !m_running.empty(); });
            continue;
        }
        // The number tells a new test from the timed one: if one test ends and the next starts
        // before this thread wakes, m_running is filled again but the count has moved on.
        const auto started = m_started;
        if (m_changed.wait_until(lock, stop, m_deadline, [&] { return m_started != started || m_running.empty(); })
            || stop.stop_requested())
            continue;
        std::fprintf(stderr, "[  HUNG    ] %s ran longer than %lld s\n", m_running.c_str(),
            static_cast<long long>(m_limit.count()));
        std::fflush(stderr);
        // Skips destructors and exit handlers, which could wait for the hung test.
        std::_Exit(EXIT_FAILURE);
    }
}

} // namespace tarnwick::test
