#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tarnwick::test {

// Ends the process when one test runs longer than the limit, naming that test: a program runs all
// its tests in one process, so the time-out of the whole run alone would not say which one hung.
class CaseWatchdog final : public testing::EmptyTestEventListener {
public:
    explicit CaseWatchdog(std::chrono::seconds limit);
    ~CaseWatchdog() override;
    CaseWatchdog(const CaseWatchdog&) = delete;
    CaseWatchdog& operator=(const CaseWatchdog&) = delete;

    void OnTestStart(const testing::TestInfo& test) override;
    void OnTestEnd(const testing::TestInfo& test) override;

private:
    void watch(std::stop_token stop);

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::string m_running;
    unsigned long long m_started = 0;
    std::chrono::steady_clock::time_point m_deadline;
    std::jthread m_thread;
};

} // namespace tarnwick::test
