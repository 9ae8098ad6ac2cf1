/*
 * Checks that a scheduled action runs once after its delay unless its token is cancelled or
 * released first, for both the timer-based scheduler and the manual one used in tests. The timer
 * cases schedule an action after 0.02 s, then wait for a marker after 0.06 s and count the runs.
 * Tokens must be held for as long as their action is wanted.
 */
#include "conversation/coordinator/TimerOverlayRetentionScheduler.h"
#include "conversation/coordinator/ManualOverlayRetentionScheduler.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// An upper limit in milliseconds for a stuck wait; a normal wait ends as soon as the marker is
// set.
constexpr int liveness = 10000;

// A later action marks the time by which an earlier one would have run.
class TimerOverlayRetention : public testing::Test {
protected:
    void waitPastTheFirstDelay()
    {
        bool marker = false;
        // The token is kept in a variable because dropping it would cancel the marker and the wait
        // would time out.
        const auto later = scheduler.schedule(0.06, [&marker] { marker = true; });
        ASSERT_TRUE(QTest::qWaitFor([&marker] { return marker; }, liveness));
    }

    TimerOverlayRetentionScheduler scheduler;
    int runs = 0;
};

TEST_F(TimerOverlayRetention, RunsTheActionAfterTheDelay)
{
    const auto token = scheduler.schedule(0.02, [this] { ++runs; });
    waitPastTheFirstDelay();
    EXPECT_EQ(runs, 1);
    token->cancel();
    EXPECT_EQ(runs, 1) << "cancelling after the action ran is harmless";
}

TEST_F(TimerOverlayRetention, CancelledActionNeverRuns)
{
    const auto token = scheduler.schedule(0.02, [this] { ++runs; });
    token->cancel();
    token->cancel();
    waitPastTheFirstDelay();
    EXPECT_EQ(runs, 0);
}

TEST_F(TimerOverlayRetention, ReleasingTheTokenCancels)
{
    scheduler.schedule(0.02, [this] { ++runs; }).reset();
    waitPastTheFirstDelay();
    EXPECT_EQ(runs, 0);
}

TEST_F(TimerOverlayRetention, TheActionMayReleaseItsOwnToken)
{
    std::unique_ptr<OverlayRetentionToken> token;
    // The token is declared first so that the action can capture it by reference. Releasing it
    // then destroys the token while its own action is still running.
    token = scheduler.schedule(0.02, [this, &token] {
        ++runs;
        token.reset();
    });
    waitPastTheFirstDelay();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(token, nullptr);
}

TEST(ManualOverlayRetention, ExpiresOnlyWhatIsStillPending)
{
    test::ManualOverlayRetentionScheduler scheduler;
    int runs = 0;
    const auto kept = scheduler.schedule(180.0, [&runs] { ++runs; });
    // Adds 10 rather than 1, so a wrong run shows: 11 if the cancelled action ran, 2 if the second
    // expireAll() repeated the kept one.
    const auto cancelled = scheduler.schedule(180.0, [&runs] { runs += 10; });
    cancelled->cancel();
    EXPECT_EQ(scheduler.pendingDelays(), std::vector<double> {180.0});
    scheduler.expireAll();
    scheduler.expireAll();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(scheduler.pendingDelays().empty());
}

} // namespace
} // namespace tarnwick
