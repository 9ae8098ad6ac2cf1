#pragma once

#include <QtGlobal>

#include <optional>
#include <stop_token>

namespace tarnwick {

// Holds the one running task of a kind. Starting another stops the one before, and every start
// and every cancellation raises the generation, so a late step of a stopped or replaced task can
// tell that it no longer belongs: it compares the generation it began in.
class TaskSlot final {
public:
    TaskSlot() = default;
    TaskSlot(const TaskSlot&) = delete;
    TaskSlot& operator=(const TaskSlot&) = delete;
    // Stops the running task, if any.
    ~TaskSlot();

    // Stops the running task, if any, and returns the stop token of the one that starts now.
    std::stop_token restart();
    // Stops the running task, if any; whatever began before is no longer current.
    void cancel();
    // The running task has ended by itself: lets go of it without changing the generation.
    void finish() noexcept;

    qint64 generation() const noexcept { return m_generation; }
    bool isCurrent(qint64 generation) const noexcept { return m_generation == generation; }

private:
    std::optional<std::stop_source> m_running;
    qint64 m_generation = 0;
};

} // namespace tarnwick
