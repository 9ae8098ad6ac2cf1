/*
 * Answers account calls from public members that a test fills in beforehand. Each call first
 * raises the running count and records its name and configuration, then throws a scripted failure
 * or returns the scripted value. The sign-in wait is the one call that can suspend: while
 * holdLogin is set, it waits for releaseLogin or a stop.
 */
#include "FakeAccountService.h"

#include "support/CancellationError.h"
#include "support/SignalWait.h"

namespace tarnwick::test {

namespace {

// Counts a call as running until it ends, however it ends.
class Running {
public:
    explicit Running(int& counter) : m_counter(counter) { ++m_counter; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    ~Running() { --m_counter; }

private:
    // A reference, so the service that owns the counter must outlive its unfinished calls.
    int& m_counter;
};

} // namespace

void FakeAccountService::record(const QString& call, const AppConfig& config)
{
    // Both lists grow together here, but "cancelled" is added to calls alone, so their indexes no
    // longer match after a stopped wait.
    calls.append(call);
    configs.append(config);
}

QCoro::Task<TarnwickAccountStatus> FakeAccountService::accountStatus(AppConfig config, std::stop_token)
{
    // Lives in the coroutine's frame, so the count also drops when the call throws.
    const Running inFlight(running);
    record(QStringLiteral("accountStatus"), config);
    if (statusFailure)
        std::rethrow_exception(statusFailure);
    co_return TarnwickAccountStatus(status); // a copy: QCoro moves from a returned member
}

QCoro::Task<QUrl> FakeAccountService::checkoutURL(AppConfig config, std::stop_token)
{
    const Running inFlight(running);
    record(QStringLiteral("checkoutURL"), config);
    co_return QUrl(checkout);
}

QCoro::Task<QUrl> FakeAccountService::billingPortalURL(AppConfig config, std::stop_token)
{
    const Running inFlight(running);
    record(QStringLiteral("billingPortalURL"), config);
    co_return QUrl();
}

QCoro::Task<TarnwickLoginChallenge> FakeAccountService::createGoogleLoginChallenge(AppConfig config, std::stop_token)
{
    const Running inFlight(running);
    record(QStringLiteral("createGoogleLoginChallenge"), config);
    co_return TarnwickLoginChallenge(challenge);
}

QCoro::Task<void> FakeAccountService::waitForGoogleLogin(AppConfig config, QString challengeID, std::stop_token token)
{
    const Running inFlight(running);
    record(QStringLiteral("waitForGoogleLogin ") + challengeID, config);
    if (holdLogin) {
        try {
            co_await waitForSignals(
                this, token, [] {}, &FakeAccountService::loginReleased);
        } catch (const CancellationError&) {
            calls.append(QStringLiteral("cancelled"));
            throw;
        }
    }
    // Read after the wait, so a failure set while the login is held still takes effect on release.
    if (loginFailure)
        std::rethrow_exception(loginFailure);
}

void FakeAccountService::releaseLogin()
{
    // Cleared before the signal, so a login wait started in response to it does not hold again.
    holdLogin = false;
    Q_EMIT loginReleased();
}

} // namespace tarnwick::test
