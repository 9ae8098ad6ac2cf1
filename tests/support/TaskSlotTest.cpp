/*
 * Checks how a slot for one running task hands out stop tokens and generation numbers. A restart
 * or a cancellation makes earlier generations stale, so late results can be told from current
 * ones, and asks a task that still runs to stop.
 */
#include "support/TaskSlot.h"
#include "support/CancellationError.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(TaskSlot, StartingAnotherTaskStopsTheOneBeforeAndLeavesItBehind)
{
    TaskSlot slot;
    const std::stop_token first = slot.restart();
    // Read after the restart, since the restart itself moves the generation on.
    const qint64 firstGeneration = slot.generation();
    EXPECT_TRUE(slot.isCurrent(firstGeneration));

    const std::stop_token second = slot.restart();
    EXPECT_TRUE(first.stop_requested());
    EXPECT_FALSE(second.stop_requested());
    EXPECT_FALSE(slot.isCurrent(firstGeneration));
    EXPECT_TRUE(slot.isCurrent(slot.generation()));
}

TEST(TaskSlot, ACancellationLeavesEverythingBehindAlsoWithoutATask)
{
    TaskSlot slot;
    const qint64 idle = slot.generation();
    slot.cancel();
    EXPECT_FALSE(slot.isCurrent(idle));

    const std::stop_token running = slot.restart();
    const qint64 generation = slot.generation();
    slot.cancel();
    EXPECT_TRUE(running.stop_requested());
    EXPECT_FALSE(slot.isCurrent(generation));
}

TEST(TaskSlot, ATaskThatEndedByItselfStaysCurrentAndIsNotStoppedLater)
{
    TaskSlot slot;
    const std::stop_token token = slot.restart();
    const qint64 generation = slot.generation();
    // After finish the slot no longer stops this task, yet its generation stays current until the
    // cancel below.
    slot.finish();
    EXPECT_TRUE(slot.isCurrent(generation));

    slot.cancel();
    EXPECT_FALSE(token.stop_requested());
    EXPECT_FALSE(slot.isCurrent(generation));
}

TEST(TaskSlot, GoingAwayStopsTheRunningTask)
{
    std::stop_token token;
    {
        // The token outlives the slot because it shares ownership of the stop state.
        TaskSlot slot;
        token = slot.restart();
    }
    EXPECT_TRUE(token.stop_requested());
}

TEST(ThrowIfStopped, ThrowsTheCancellationOnceAStopWasAskedFor)
{
    std::stop_source source;
    EXPECT_NO_THROW(throwIfStopped(source.get_token()));
    // A default token has no stop state, so it can never report a stop.
    EXPECT_NO_THROW(throwIfStopped({}));
    source.request_stop();
    EXPECT_THROW(throwIfStopped(source.get_token()), CancellationError);
}

} // namespace
} // namespace tarnwick
