/*
 * Drives the browser sign-in of the auth store against a scripted HTTP backend: it asks for a
 * login challenge, then polls that challenge until tokens, an expiry, a failure or a cancellation
 * ends the wait. Answers queued for the same method and path are served in the order they were
 * added, so the order of the on() calls matters. Pauses between polls go through a fake clock that
 * records them and can jump, so a ten-minute wait takes no real time. A wait that ends without
 * tokens must leave the stored anonymous state untouched.
 */
#include "AuthStoreFixture.h"
#include "backend/TarnwickAuthError.h"
#include "support/CancellationError.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <stop_token>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::FakeBackend;

const QByteArray pollPath = "/auth/login-challenge/c-1";

class AuthStoreSignIn : public ::testing::Test, public test::AuthStoreFixture {
protected:
    // Starts from an anonymous session valid for another hour, so no renewal mixes into the
    // requests. Member initialisers run before the constructor body, which is why anonymousState
    // can be declared further down and still be complete here.
    AuthStoreSignIn() { storeState(anonymousState); }

    // Returns the running task instead of its outcome, so a test can stop it or do other work in
    // between. The default token has no stop source behind it and can never be stopped.
    QCoro::Task<void> waitForLogin(std::stop_token token = {})
    {
        return store->waitForGoogleLogin(config(u"/v1/responses"_s), u"c-1"_s, std::move(token));
    }

    // Counts by path alone, so a refresh or registration in the same test would not inflate the
    // number.
    qsizetype pollCount() const
    {
        qsizetype count = 0;
        for (const auto& request : backend.requests())
            count += request.path == pollPath ? 1 : 0;
        return count;
    }

    const AuthState anonymousState {
        u"dev-1"_s, u"sec-1"_s, u"anon-access"_s, u"anon-refresh"_s, time.now.addingSeconds(3600)};
};

TEST_F(AuthStoreSignIn, ChallengeIsAskedForWithTheCurrentToken)
{
    // The extra key x must be ignored, not fail the decoding.
    backend.on("POST", "/auth/login-challenge",
        FakeBackend::respond(200, R"({"challenge_id":"c-1","login_url":"https://login.example.com/c-1","x":1})"));

    const TarnwickLoginChallenge challenge = test::runTask(store->createGoogleLoginChallenge(config()));
    EXPECT_EQ(challenge, (TarnwickLoginChallenge {u"c-1"_s, QUrl(u"https://login.example.com/c-1"_s)}));
    ASSERT_EQ(backend.requests().size(), 1);
    const auto request = backend.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "{}");
    EXPECT_EQ(request.header("Authorization"), "Bearer anon-access");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
}

// With nothing stored there is no token to send, so the store registers anonymously and uses the
// answer at once: the second request already carries fresh-access.
TEST_F(AuthStoreSignIn, ChallengeWithAnEmptyKeychainRegistersFirst)
{
    test::runTask(item->remove());
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(200, tokenAnswer("fresh-access", "r", 3600)));
    backend.on("POST", "/auth/login-challenge",
        FakeBackend::respond(200, R"({"challenge_id":"c-1","login_url":"http://127.0.0.1:9/login"})"));

    EXPECT_EQ(test::runTask(store->createGoogleLoginChallenge(config())).loginURL, QUrl(u"http://127.0.0.1:9/login"_s));
    ASSERT_EQ(backend.requests().size(), 2);
    EXPECT_EQ(backend.requests().at(0).path, "/auth/anonymous");
    EXPECT_EQ(backend.requests().at(1).header("Authorization"), "Bearer fresh-access");
}

struct SignInPageCase {
    const char* name;
    const char* page;
};

class AuthStoreSignInPage : public AuthStoreSignIn, public ::testing::WithParamInterface<SignInPageCase> { };

TEST_P(AuthStoreSignInPage, IsAcceptedOnlyOverHTTPSOrLoopback)
{
    // The page is pasted into the JSON unescaped, so a new case must not contain quotes or
    // backslashes.
    backend.on("POST", "/auth/login-challenge",
        FakeBackend::respond(200, R"({"challenge_id":"c-1","login_url":")" + QByteArray(GetParam().page) + R"("})"));
    EXPECT_EQ(test::failureText(store->createGoogleLoginChallenge(config())),
        u"Tarnwick authentication returned an invalid response."_s);
}

INSTANTIATE_TEST_SUITE_P(Pages, AuthStoreSignInPage,
    ::testing::Values(SignInPageCase {"empty", ""}, SignInPageCase {"notAURL", "not a url"},
        SignInPageCase {"remoteHTTP", "http://login.example.com/c-1"}, SignInPageCase {"file", "file:///etc/passwd"},
        SignInPageCase {"javascript", "javascript:alert(1)"}, SignInPageCase {"otherScheme", "tarnwick-helper://open"}),
    test::CaseName());

TEST_F(AuthStoreSignIn, PollsUntilTokensArriveThenStoresAndUsesThem)
{
    // Three incomplete answers come before the real one. The third has both tokens but no
    // expires_in, which shows that the two tokens alone do not end the wait.
    backend.on("GET", pollPath, FakeBackend::respond(200, R"({"status":"pending"})"));
    backend.on("GET", pollPath, FakeBackend::respond(200, "{}"));
    backend.on("GET", pollPath,
        FakeBackend::respond(
            200, R"({"status":"pending","access_token":"user-access","refresh_token":"user-refresh"})"));
    backend.on("GET", pollPath, FakeBackend::respond(200, tokenAnswer("user-access", "user-refresh", 7200)));

    test::runTask(waitForLogin());
    EXPECT_EQ(pollCount(), 4);
    // Four polls have three pauses between them: the first poll goes out at once and nothing is
    // slept after the tokens arrive.
    EXPECT_EQ(time.sleeps, (QList<std::chrono::milliseconds> {2s, 2s, 2s}));
    for (const auto& request : backend.requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_TRUE(request.header("Authorization").isNull());
        EXPECT_TRUE(request.header("Content-Type").isNull());
    }
    // The device credentials stay: the answer carried none.
    EXPECT_EQ(storedState(),
        (AuthState {u"dev-1"_s, u"sec-1"_s, u"user-access"_s, u"user-refresh"_s, time.now.addingSeconds(7140)}));

    // The new token comes from the stored state, so the request count stays at the four polls.
    EXPECT_EQ(test::runTask(store->accessToken(config())), u"user-access"_s);
    EXPECT_EQ(backend.requests().size(), 4);
}

// Complete tokens decide before the status is looked at. The lifetime of 10 seconds is raised to
// the floor of 30, and each device field is replaced on its own: dev-9 comes from the answer while
// sec-1 is kept.
TEST_F(AuthStoreSignIn, TokensWinOverAnExpiredStatusAndReplaceDeviceCredentialsWhenGiven)
{
    backend.on("GET", pollPath,
        FakeBackend::respond(
            200, R"({"status":"expired","access_token":"u","refresh_token":"r","expires_in":10,"device_id":"dev-9"})"));
    test::runTask(waitForLogin());
    EXPECT_EQ(storedState(), (AuthState {u"dev-9"_s, u"sec-1"_s, u"u"_s, u"r"_s, time.now.addingSeconds(30)}));
}

// With no earlier state to take them from, the device fields stay nullopt instead of turning into
// empty strings.
TEST_F(AuthStoreSignIn, TokensWithNothingStoredGiveAStateWithoutDevice)
{
    test::runTask(item->remove());
    backend.on("GET", pollPath, FakeBackend::respond(200, tokenAnswer("u", "r", 3600)));
    test::runTask(waitForLogin());
    EXPECT_EQ(storedState(), (AuthState {std::nullopt, std::nullopt, u"u"_s, u"r"_s, time.now.addingSeconds(3540)}));
}

TEST_F(AuthStoreSignIn, ExpiredStatusEndsTheWait)
{
    backend.on("GET", pollPath, FakeBackend::respond(200, R"({"status":"pending"})"));
    backend.on("GET", pollPath, FakeBackend::respond(200, R"({"status":"expired"})"));
    EXPECT_EQ(test::failureText(waitForLogin()), u"Tarnwick Google sign-in expired before it completed."_s);
    EXPECT_EQ(pollCount(), 2);
    EXPECT_EQ(storedState(), anonymousState);
}

struct DeadlineCase {
    const char* name;
    QList<double> jumps; // how far the clock moves during each sleep
    qsizetype polls;
};

class AuthStoreSignInDeadline : public AuthStoreSignIn, public ::testing::WithParamInterface<DeadlineCase> { };

TEST_P(AuthStoreSignInDeadline, IsSixHundredSecondsAfterTheWaitBegan)
{
    // One scripted answer serves up to four polls here, so the test relies on the backend
    // repeating the last answer for a path.
    backend.on("GET", pollPath, FakeBackend::respond(200, R"({"status":"pending"})"));
    time.jumps = GetParam().jumps;
    EXPECT_EQ(test::failureText(waitForLogin()), u"Tarnwick Google sign-in expired before it completed."_s);
    EXPECT_EQ(pollCount(), GetParam().polls);
    // The pause is not shortened near the deadline: with 0.1 seconds left the store still asks for
    // the full 2.
    for (const std::chrono::milliseconds sleep : time.sleeps)
        EXPECT_EQ(sleep, 2s);
    EXPECT_EQ(storedState(), anonymousState);
}

// With {200, 200, 198} the polls fall at 0, 200, 400 and 598 seconds; the next sleep reaches 600
// and no fifth poll is sent. With 599.9 a second poll still goes out, while exactly 600 already
// counts as expired.
INSTANTIATE_TEST_SUITE_P(Clocks, AuthStoreSignInDeadline,
    ::testing::ValuesIn(std::vector<DeadlineCase> {
        // Big jumps keep the polls few; the last sleep moves the clock by its own 2 s onto the deadline.
        {"every 2 s", {200, 200, 198}, 4},
        {"just before the deadline", {599.9}, 2},
        {"exactly at the deadline", {600}, 1},
        {"after the machine slept", {5000}, 1},
    }),
    test::CaseName());

// Polls carry no access token, so a 401 here says nothing about the stored one and must not start
// a refresh: the two requests are the two polls.
TEST_F(AuthStoreSignIn, AFailingPollEndsTheWaitWithoutRenewal)
{
    backend.on("GET", pollPath, FakeBackend::respond(200, R"({"status":"pending"})"));
    backend.on("GET", pollPath, FakeBackend::respond(401, "unknown challenge", "text/plain"));
    EXPECT_EQ(test::failureText(waitForLogin()), u"Tarnwick authentication failed with HTTP 401: unknown challenge"_s);
    EXPECT_EQ(backend.requests().size(), 2);

    // A status of the wrong type is a decoding failure, not another pending answer. Challenge c-2
    // has its own path, so the answers queued for c-1 cannot interfere.
    backend.on("GET", "/auth/login-challenge/c-2", FakeBackend::respond(200, R"({"status":5})"));
    EXPECT_EQ(test::failureText(store->waitForGoogleLogin(config(), u"c-2"_s)),
        u"The data couldn't be read because it isn't in the correct format."_s);
    EXPECT_EQ(storedState(), anonymousState);
}

TEST_F(AuthStoreSignIn, CancellingEndsThePollAtOnceAndSavesNothing)
{
    backend.on("GET", pollPath, FakeBackend::respond(200, R"({"status":"pending"})"));
    backend.on("GET", pollPath, {FakeBackend::Hold {"second poll"}});
    // From here a fake sleep lasts until its token is stopped, which keeps the wait parked between
    // two polls.
    time.sleepUntilStopped = true;

    // Stopped while sleeping after the first answer.
    std::stop_source sleeping;
    auto whileSleeping = waitForLogin(sleeping.get_token());
    test::spinUntil([this] { return time.sleeps.size() == 1; });
    sleeping.request_stop();
    EXPECT_THROW(test::runTask(std::move(whileSleeping)), CancellationError);
    EXPECT_EQ(pollCount(), 1);

    // Stopped while a poll is in flight.
    time.sleepUntilStopped = false;
    std::stop_source polling;
    auto whilePolling = waitForLogin(polling.get_token());
    // The first wait used up the pending answer, so the first poll of this wait meets the hold.
    // One request is already recorded, so the index cannot be negative.
    test::spinUntil([this] { return backend.reachedHold(backend.requests().size() - 1, "second poll"); });
    polling.request_stop();
    EXPECT_THROW(test::runTask(std::move(whilePolling)), CancellationError);
    // The stop has to close the connection too, not just abandon the answer.
    test::spinUntil([this] { return backend.clientWentAway(backend.requests().size() - 1); });
    EXPECT_EQ(storedState(), anonymousState);
}

TEST_F(AuthStoreSignIn, ARenewalThatEndsAfterTheSignInDoesNotOverwriteIt)
{
    // Expires right now, so the next request for a token has to renew.
    storeState({u"dev-1"_s, u"sec-1"_s, u"anon-access"_s, u"anon-refresh"_s, time.now});
    backend.on("POST", "/auth/refresh",
        {FakeBackend::Hold {"refresh"}, FakeBackend::Head {200, {}},
            FakeBackend::Body {tokenAnswer("late-access", "late-refresh", 3600)}});
    backend.on("GET", pollPath, FakeBackend::respond(200, tokenAnswer("user-access", "user-refresh", 3600)));

    auto renewal = store->accessToken(config());
    // The renewal must have read the old state before the sign-in replaces it. Otherwise it could
    // find the valid user token and send no refresh at all.
    test::spinUntil([this] { return backend.requests().size() == 1; });
    test::runTask(waitForLogin());
    backend.release("refresh");

    // The late tokens are dropped because the item no longer holds the state the renewal started
    // from, and its caller gets the token stored meanwhile.
    EXPECT_EQ(test::runTask(std::move(renewal)), u"user-access"_s);
    EXPECT_EQ(storedState()->accessToken, u"user-access"_s);
    EXPECT_EQ(storedState()->refreshToken, u"user-refresh"_s);
}

} // namespace
} // namespace tarnwick
