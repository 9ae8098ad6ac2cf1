#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace tarnwick::test {

// Runs the event loop until `done` holds; a hang past the liveness limit aborts the test binary.
void spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// A task that runs on by itself and keeps its outcome when it ends. Copies share the outcome,
// which stays valid even when the task ends after the test that started it.
template <typename T> class StartedTask {
public:
    // What a task of void leaves behind when it returns.
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool done() const { return m_outcome->done; }
    // Holds the returned value once the task has returned.
    const std::optional<Value>& value() const { return m_outcome->value; }
    // The exception the task ended with, if any.
    std::exception_ptr error() const { return m_outcome->error; }

    // A copy of the exception the task ended with, when that is an `Error`.
    template <typename Error> std::optional<Error> errorAs() const
    {
        try {
            if (m_outcome->error)
                std::rethrow_exception(m_outcome->error);
        } catch (const Error& failure) {
            return failure;
        } catch (...) {
        }
        return std::nullopt;
    }

    template <typename Error> bool failedWith() const { return errorAs<Error>().has_value(); }

    // The message of the exception the task ended with; empty when it returned.
    QString errorText() const
    {
        try {
            if (m_outcome->error)
                std::rethrow_exception(m_outcome->error);
        } catch (const std::exception& failure) {
            return QString::fromUtf8(failure.what());
        } catch (...) {
            return QStringLiteral("(not a std::exception)");
        }
        return {};
    }

    // Rethrows the task's exception, or moves its value out.
    T take()
    {
        if (m_outcome->error)
            std::rethrow_exception(m_outcome->error);
        if constexpr (std::is_void_v<T>)
            return;
        else
            return std::move(*m_outcome->value);
    }

private:
    struct Outcome {
        std::optional<Value> value;
        std::exception_ptr error;
        bool done = false;
    };

    template <typename U> friend StartedTask<U> startTask(QCoro::Task<U> task);

    static QCoro::Task<void> record(QCoro::Task<T> task, std::shared_ptr<Outcome> outcome)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                outcome->value.emplace();
            } else {
                outcome->value.emplace(co_await std::move(task));
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done = true;
    }

    std::shared_ptr<Outcome> m_outcome = std::make_shared<Outcome>();
};

// Starts `task` (it runs up to its first wait at once) and records how it ends.
template <typename T> StartedTask<T> startTask(QCoro::Task<T> task)
{
    StartedTask<T> started;
    StartedTask<T>::record(std::move(task), started.m_outcome);
    return started;
}

// Runs a task to its end in a local event loop and returns how it ended.
template <typename T> StartedTask<T> finishTask(QCoro::Task<T> task)
{
    StartedTask<T> started = startTask(std::move(task));
    spinUntil([&started] { return started.done(); });
    return started;
}

// Runs a task to its end in a local event loop and returns its value or rethrows its exception.
template <typename T> T runTask(QCoro::Task<T> task)
{
    return finishTask(std::move(task)).take();
}

} // namespace tarnwick::test
