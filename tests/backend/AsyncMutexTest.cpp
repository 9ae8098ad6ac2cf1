#include "backend/AsyncMutex.h"
#include "support/CancellableWaits.h"
#include "support/RunTask.h"

#include <QList>

#include <gtest/gtest.h>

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

} // namespace
} // namespace tarnwick
