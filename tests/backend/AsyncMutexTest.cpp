#include "backend/AsyncMutex.h"
#include "support/CancellableWaits.h"
#include "support/CancellationError.h"
#include "support/RunTask.h"

#include <QList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Records entering and leaving the section; waits inside it so that others get a chance to run.
QCoro::Task<void> section(AsyncMutex* mutex, QList<int>* log, int id, std::chrono::milliseconds pause)
{
    const AsyncMutex::Guard guard = co_await mutex->lock();
    log->append(id);
    co_await sleepFor(pause, {});
    log->append(-id);
}

QCoro::Task<void> all(AsyncMutex* mutex, QList<int>* log)
{
    auto first = section(mutex, log, 1, 30ms);
    auto second = section(mutex, log, 2, 0ms);
    auto third = section(mutex, log, 3, 10ms);
    co_await std::move(first);
    co_await std::move(second);
    co_await std::move(third);
}

TEST(AsyncMutex, SectionsNeverInterleaveAndRunInArrivalOrder)
{
    AsyncMutex mutex;
    QList<int> log;
    test::runTask(all(&mutex, &log));
    EXPECT_EQ(log, (QList<int> {1, -1, 2, -2, 3, -3}));

    // Free again afterwards: a new section enters at once.
    QList<int> later;
    test::runTask(section(&mutex, &later, 4, 0ms));
    EXPECT_EQ(later, (QList<int> {4, -4}));
}

// Holds the mutex until `release` is stopped.
QCoro::Task<void> holdUntil(AsyncMutex* mutex, std::stop_token release)
{
    const AsyncMutex::Guard guard = co_await mutex->lock();
    try {
        co_await sleepFor(std::chrono::hours(1), std::move(release));
    } catch (const CancellationError&) {
    }
}

// Records entering the section.
QCoro::Task<void> enter(AsyncMutex* mutex, QList<int>* log, int id, std::stop_token token)
{
    const AsyncMutex::Guard guard = co_await mutex->lock(std::move(token));
    log->append(id);
}

TEST(AsyncMutex, AStopWhileWaitingEndsTheWaitAtOnceAndLeavesTheMutexToTheOthers)
{
    AsyncMutex mutex;
    std::stop_source release;
    auto holder = holdUntil(&mutex, release.get_token());
    QList<int> log;
    std::stop_source stop;
    auto stopped = enter(&mutex, &log, 1, stop.get_token());
    auto queued = enter(&mutex, &log, 2, {});

    stop.request_stop();
    // Ends while the holder still holds the mutex.
    EXPECT_THROW(test::runTask(std::move(stopped)), CancellationError);
    EXPECT_TRUE(log.isEmpty());
    release.request_stop();
    test::runTask(std::move(holder));
    test::runTask(std::move(queued));
    EXPECT_EQ(log, (QList<int> {2}));

    // A token stopped before the call never enters, even a free mutex, and leaves it free.
    std::stop_source early;
    early.request_stop();
    EXPECT_THROW(test::runTask(enter(&mutex, &log, 3, early.get_token())), CancellationError);
    test::runTask(enter(&mutex, &log, 4, {}));
    EXPECT_EQ(log, (QList<int> {2, 4}));
}

QCoro::Task<void> failInside(AsyncMutex* mutex)
{
    const AsyncMutex::Guard guard = co_await mutex->lock();
    co_await sleepFor(0ms, {});
    throw std::runtime_error("inside");
}

TEST(AsyncMutex, AFailureInsideTheSectionReleasesTheMutex)
{
    AsyncMutex mutex;
    QList<int> log;
    auto failing = failInside(&mutex);
    auto next = enter(&mutex, &log, 1, {});
    EXPECT_THROW(test::runTask(std::move(failing)), std::runtime_error);
    test::runTask(std::move(next));
    EXPECT_EQ(log, (QList<int> {1}));
}

} // namespace
} // namespace tarnwick
