#pragma once

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace tarnwick::test {

// Runs the event loop until `done` holds; a hang past the liveness limit aborts the test binary.
void spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

namespace detail {
template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template <typename T> QCoro::Task<void> drive(QCoro::Task<T> task, Outcome<T>* outcome)
{
    try {
        outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

inline QCoro::Task<void> drive(QCoro::Task<void> task, Outcome<bool>* outcome)
{
    try {
        co_await std::move(task);
        outcome->value.emplace(true);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}
} // namespace detail

// Runs a task to its end in a local event loop and returns its value or rethrows its exception.
template <typename T> T runTask(QCoro::Task<T> task)
{
    detail::Outcome<T> outcome;
    detail::drive(std::move(task), &outcome);
    spinUntil([&outcome] { return outcome.done; });
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    return std::move(*outcome.value);
}

inline void runTask(QCoro::Task<void> task)
{
    detail::Outcome<bool> outcome;
    detail::drive(std::move(task), &outcome);
    spinUntil([&outcome] { return outcome.done; });
    if (outcome.error)
        std::rethrow_exception(outcome.error);
}

} // namespace tarnwick::test
