#pragma once

#include "conversation/coordinator/OverlayRetentionScheduling.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace test {

// Retention that expires when the test says so. Like the timer-based scheduler, releasing a token
// cancels it.
class ManualOverlayRetentionScheduler final : public tarnwick::OverlayRetentionScheduling {
public:
    std::unique_ptr<tarnwick::OverlayRetentionToken> schedule(double after, std::function<void()> action) override
    {
        auto entry = std::make_shared<Entry>(Entry {after, std::move(action)});
        m_entries.push_back(entry);
        return std::make_unique<Token>(entry);
    }

    // The delays of the actions still pending.
    std::vector<double> pendingDelays() const
    {
        std::vector<double> delays;
        for (const auto& entry : m_entries) {
            if (entry->action)
                delays.push_back(entry->after);
        }
        return delays;
    }

    // Runs every pending action once, as if its delay had passed.
    void expireAll()
    {
        std::vector<std::shared_ptr<Entry>> entries;
        entries.swap(m_entries);
        for (const auto& entry : entries) {
            if (std::function<void()> action = std::exchange(entry->action, {}))
                action();
        }
    }

private:
    struct Entry {
        double after = 0.0;
        std::function<void()> action; // empty once run or cancelled
    };

    class Token final : public tarnwick::OverlayRetentionToken {
    public:
        explicit Token(std::weak_ptr<Entry> entry) : m_entry(std::move(entry)) { }
        ~Token() override { cancel(); }
        void cancel() override
        {
            if (const std::shared_ptr<Entry> entry = m_entry.lock())
                entry->action = {};
        }

    private:
        std::weak_ptr<Entry> m_entry;
    };

    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace test
