/*
 * Replaces real time with a clock that tests move by hand. callAfter() records an entry and
 * returns a handle; advance() runs the due entries and leaves the time at the end of the interval.
 * The clock owns the entries and handles refer to them weakly, so either may go first. An empty
 * action marks an entry as finished, whether it ran or was cancelled.
 */
#pragma once

#include "conversation/overlay/AnimationClock.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace test {

// Time that moves only when the test advances it; due calls run at their own time, in order.
class ManualAnimationClock final : public tarnwick::AnimationClock {
public:
    std::chrono::milliseconds now() const override { return m_now; }

    std::unique_ptr<Call> callAfter(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        // The sequence number keeps calls with the same due time in the order they were made.
        auto entry = std::make_shared<Entry>(Entry {m_now + delay, m_sequence++, std::move(action)});
        m_entries.push_back(entry);
        return std::make_unique<ManualCall>(entry);
    }

    void advance(std::chrono::milliseconds duration)
    {
        const std::chrono::milliseconds end = m_now + duration;
        // The search starts afresh after each action, so a call scheduled by an action also runs
        // now if it is due by `end`. From 0, with calls at 10 and 30, advance(20) runs the first
        // at 10 and stops at 20.
        while (const std::shared_ptr<Entry> next = nextDueBy(end)) {
            m_now = next->due;
            // Taking the action out first means it no longer counts as pending while it runs, and
            // that dropping its own handle does not destroy the function being executed.
            std::function<void()> action = std::exchange(next->action, {});
            action();
        }
        m_now = end;
    }

    std::size_t pendingCalls() const
    {
        return static_cast<std::size_t>(
            std::ranges::count_if(m_entries, [](const auto& entry) { return static_cast<bool>(entry->action); }));
    }

private:
    struct Entry {
        std::chrono::milliseconds due;
        std::uint64_t sequence = 0;
        std::function<void()> action; // empty once run or cancelled
    };

    class ManualCall final : public Call {
    public:
        explicit ManualCall(std::weak_ptr<Entry> entry) : m_entry(std::move(entry)) { }
        // Destroying the handle cancels the call, so a caller must keep it for as long as the
        // action should still happen.
        ~ManualCall() override
        {
            if (const std::shared_ptr<Entry> entry = m_entry.lock())
                entry->action = {};
        }

    private:
        std::weak_ptr<Entry> m_entry;
    };

    std::shared_ptr<Entry> nextDueBy(std::chrono::milliseconds end)
    {
        // Finished entries are removed only here, which is why pendingCalls() has to skip empty
        // ones.
        std::erase_if(m_entries, [](const auto& entry) { return !entry->action; });
        std::shared_ptr<Entry> next;
        for (const auto& entry : m_entries) {
            if (entry->due <= end
                && (!next || entry->due < next->due || (entry->due == next->due && entry->sequence < next->sequence)))
                next = entry;
        }
        return next;
    }

    std::chrono::milliseconds m_now {0};
    std::uint64_t m_sequence = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace test
