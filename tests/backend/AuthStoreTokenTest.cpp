/*
 * Checks how the auth store finds an access token: a development token first, then a stored one
 * with more than 30 seconds left, then a refresh, then an anonymous registration. A 401 moves the
 * store on to the next step, while a server error, a broken answer or a refused keychain ends the
 * call. The tests script the backend, save a state, ask for a token, then compare the requests
 * sent and the item left behind. Two wrappers around the real keychain item, one refusing changes
 * and one delaying reads, produce failures and overlaps on demand.
 */
#include "AuthStoreFixture.h"
#include "backend/TarnwickAuthError.h"
#include "platform/keychain/KeychainError.h"
#include "platform/keychain/TestKeyring.h"
#include "support/CancellableWaits.h"
#include "support/CancellationError.h"
#include "support/CapturedLog.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/StrictJSON.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeBackend;

class AuthStoreTokens : public ::testing::Test, public test::AuthStoreFixture {
protected:
    // Runs the call to its end, so it suits only tests where nothing has to happen while the call
    // is in progress. Overlapping calls use store->accessToken directly.
    QString token(const AppConfig& appConfig) { return test::runTask(store->accessToken(appConfig)); }
    QString token() { return token(config()); }

    // Joins method, path and body in order of arrival, so a single comparison checks the number,
    // the order and the content of the requests.
    QList<QByteArray> requestLines() const
    {
        QList<QByteArray> lines;
        for (const auto& request : backend.requests())
            lines.append(request.method + ' ' + request.path + ' ' + request.body);
        return lines;
    }

    // A stored state whose token is due for renewal.
    AuthState expiredState() const { return {u"dev-1"_s, u"secret-1"_s, u"old-access"_s, u"old-refresh"_s, time.now}; }
};

TEST_F(AuthStoreTokens, FirstRequestRegistersAndStoresTheItemThatALaterRunReadsBack)
{
    backend.on("POST", "/auth/anonymous",
        FakeBackend::respond(
            200, tokenAnswer("acc-1", "ref-1", 3600, R"("device_id":"dev-1","device_secret":"sec-1")")));

    EXPECT_EQ(token(), u"acc-1"_s);
    ASSERT_EQ(backend.requests().size(), 1);
    const auto request = backend.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/auth/anonymous");
    EXPECT_EQ(request.body, R"({"app_version":"1.2.3"})");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_TRUE(request.header("Authorization").isNull());
    // The lifetime of 3600 seconds is stored 60 short, as 3540, so a token is given up before the
    // backend does so.
    EXPECT_EQ(
        storedState(), (AuthState {u"dev-1"_s, u"sec-1"_s, u"acc-1"_s, u"ref-1"_s, time.now.addingSeconds(3540)}));
    EXPECT_EQ(test::secretServiceItemCount(service, account), 1);

    // A second store has nothing in memory, so getting acc-1 without another request shows that
    // the item alone is enough to carry on.
    const auto laterRun = makeStore();
    EXPECT_EQ(test::runTask(laterRun->accessToken(config())), u"acc-1"_s);
    EXPECT_EQ(backend.requests().size(), 1);
}

TEST_F(AuthStoreTokens, AnUndecodableItemIsReplacedAfterAWarningThatShowsNoneOfIt)
{
    // Valid JSON, but without a refresh token or an expiry. Both planted values contain the word
    // secret, so one search of the warning covers them.
    test::runTask(item->write(R"({"deviceSecret":"secret-device","accessToken":"secret-access"})"));
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(200, tokenAnswer("acc-1", "ref-1", 3600)));

    // Must exist before the token is asked for, or the warning would be missed.
    const test::CapturedLog log;
    EXPECT_EQ(token(), u"acc-1"_s);
    const QStringList warnings = log.messages(u"tarnwick.backend"_s);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_FALSE(warnings.first().contains(u"secret"_s)) << warnings.first().toStdString();
    EXPECT_EQ(backend.requests().first().body, R"({"app_version":"1.2.3"})") << "no stored credentials are sent";
    EXPECT_EQ(storedState()->accessToken, u"acc-1"_s);
}

// The path is the one expected on the backend for a given base path: the v1 part and what follows
// it are dropped, while a folder before it stays, so /api/v1 leads to /api/auth/anonymous.
struct BasePathCase {
    const char* name;
    QString basePath;
    QByteArray path;
};

class AuthStoreServiceRoot : public AuthStoreTokens, public ::testing::WithParamInterface<BasePathCase> { };

TEST_P(AuthStoreServiceRoot, FollowsFromEveryBasePath)
{
    // Only the expected path is scripted. A lifetime of 0 does not stop the fresh token from being
    // returned.
    backend.on("POST", GetParam().path, FakeBackend::respond(200, tokenAnswer("a", "r", 0)));
    EXPECT_EQ(token(config(GetParam().basePath)), u"a"_s);
    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(backend.requests().first().path, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(BasePaths, AuthStoreServiceRoot,
    ::testing::ValuesIn(std::vector<BasePathCase> {
        {"responses", u"/v1/responses"_s, "/auth/anonymous"},
        {"v1WithASlash", u"/v1/"_s, "/auth/anonymous"},
        {"none", u""_s, "/auth/anonymous"},
        {"belowAFolder", u"/api/v1"_s, "/api/auth/anonymous"},
    }),
    test::CaseName());

TEST_F(AuthStoreTokens, DevelopmentTokenWinsWithoutKeychainOrNetwork)
{
    // A usable stored token is present, so the result shows that the development token overrides
    // it and is not just a fallback.
    storeState({std::nullopt, std::nullopt, u"stored"_s, u"r"_s, time.now.addingSeconds(3600)});
    AppConfig development = config();
    development.developmentAccessToken = u"dev-token"_s;
    EXPECT_EQ(token(development), u"dev-token"_s);
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(AuthStoreTokens, AValidTokenIsUsedAndOneDueWithin30SecondsIsRenewed)
{
    backend.on("POST", "/auth/refresh", FakeBackend::respond(200, tokenAnswer("new-access", "new-refresh", 3600)));
    AuthState state = expiredState();

    // One second above the limit: the token is still used and nothing is sent.
    state.expiresAt = time.now.addingSeconds(31);
    storeState(state);
    EXPECT_EQ(token(), u"old-access"_s);
    EXPECT_TRUE(backend.requests().isEmpty());

    // Exactly 30 seconds left already counts as due, so the limit itself belongs to the renewal
    // side.
    state.expiresAt = time.now.addingSeconds(30);
    storeState(state);
    EXPECT_EQ(token(), u"new-access"_s);
    EXPECT_EQ(requestLines(), (QList<QByteArray> {R"(POST /auth/refresh {"refresh_token":"old-refresh"})"}));
    EXPECT_TRUE(backend.requests().first().header("Authorization").isNull());
    // The refresh answer names no device, so dev-1 and secret-1 are carried over into the new
    // state.
    EXPECT_EQ(storedState(),
        (AuthState {u"dev-1"_s, u"secret-1"_s, u"new-access"_s, u"new-refresh"_s, time.now.addingSeconds(3540)}));
}

struct RenewalCase {
    const char* name;
    QString accessToken;
    QString refreshToken;
    QByteArray expectedRequest;
};

class AuthStoreRenewal : public AuthStoreTokens, public ::testing::WithParamInterface<RenewalCase> { };

TEST_P(AuthStoreRenewal, AsksForWhatTheStoredTokensAllow)
{
    // Both endpoints would succeed, so the recorded request shows which one the store chose, not
    // which one happened to work.
    backend.on("POST", "/auth/refresh", FakeBackend::respond(200, tokenAnswer("via-refresh", "r2", 3600)));
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(200, tokenAnswer("via-anonymous", "r3", 3600)));
    storeState({u"dev-1"_s, u"secret-1"_s, GetParam().accessToken, GetParam().refreshToken, time.now});
    token();
    EXPECT_EQ(requestLines(), QList<QByteArray> {GetParam().expectedRequest});
}

// A refresh needs only the refresh token, so an empty access token does not prevent it. An empty
// refresh token counts as none and leads straight to registration, with no refresh attempt before
// it.
INSTANTIATE_TEST_SUITE_P(StoredTokens, AuthStoreRenewal,
    ::testing::ValuesIn(std::vector<RenewalCase> {
        {"empty access token", u""_s, u"r"_s, R"(POST /auth/refresh {"refresh_token":"r"})"},
        {"empty refresh token", u"a"_s, u""_s,
            R"(POST /auth/anonymous {"device_id":"dev-1","device_secret":"secret-1","app_version":"1.2.3"})"},
    }),
    test::CaseName());

// A 401 for the refresh token does not condemn the device: the store registers again with the same
// credentials, which keeps the device identity.
TEST_F(AuthStoreTokens, RejectedRenewalRegistersWithTheStoredDeviceCredentials)
{
    storeState(expiredState());
    backend.on("POST", "/auth/refresh", FakeBackend::respond(401, "unknown refresh token", "text/plain"));
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(200, tokenAnswer("acc-2", "ref-2", 3600)));

    EXPECT_EQ(token(), u"acc-2"_s);
    EXPECT_EQ(requestLines(),
        (QList<QByteArray> {R"(POST /auth/refresh {"refresh_token":"old-refresh"})",
            R"(POST /auth/anonymous {"device_id":"dev-1","device_secret":"secret-1","app_version":"1.2.3"})"}));
    // The answer had no device keys: the stored ones stay.
    EXPECT_EQ(storedState()->deviceID, u"dev-1"_s);
    EXPECT_EQ(storedState()->deviceSecret, u"secret-1"_s);
}

// Follows the chain to its end: refresh rejected, device rejected, then one registration that
// sends only the app version. The credentials in the last answer replace the old ones completely.
TEST_F(AuthStoreTokens, RejectedDeviceIsForgottenAndRegisteredOnceMoreWithoutCredentials)
{
    storeState(expiredState());
    backend.on("POST", "/auth/refresh", FakeBackend::respond(401, "no"));
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(401, "unknown device"));
    backend.on("POST", "/auth/anonymous",
        FakeBackend::respond(
            200, tokenAnswer("acc-3", "ref-3", 3600, R"("device_id":"dev-2","device_secret":"sec-2")")));

    EXPECT_EQ(token(), u"acc-3"_s);
    EXPECT_EQ(requestLines(),
        (QList<QByteArray> {R"(POST /auth/refresh {"refresh_token":"old-refresh"})",
            R"(POST /auth/anonymous {"device_id":"dev-1","device_secret":"secret-1","app_version":"1.2.3"})",
            R"(POST /auth/anonymous {"app_version":"1.2.3"})"}));
    EXPECT_EQ(
        storedState(), (AuthState {u"dev-2"_s, u"sec-2"_s, u"acc-3"_s, u"ref-3"_s, time.now.addingSeconds(3540)}));
    // The old item was removed and a new one written, which must not leave two items under the
    // same service and account.
    EXPECT_EQ(test::secretServiceItemCount(service, account), 1);
}

TEST_F(AuthStoreTokens, AFailingSecondRegistrationLeavesNoItem)
{
    storeState(expiredState());
    backend.on("POST", "/auth/refresh", FakeBackend::respond(401, "no"));
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(401, "unknown device"));
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(401, "still no"));

    // The error reports the last answer, not the earlier rejections.
    EXPECT_EQ(
        test::failureText(store->accessToken(config())), u"Tarnwick authentication failed with HTTP 401: still no"_s);
    EXPECT_EQ(backend.requests().size(), 3);
    // The rejected device is removed before the second registration is tried, so a failure there
    // leaves nothing stored and a later call starts afresh.
    EXPECT_EQ(storedState(), std::nullopt);
}

// The retry without credentials is for a device that was rejected with both ID and secret. With
// the secret missing, the ID is still sent alone, but a 401 is final and the stored state stays.
TEST_F(AuthStoreTokens, RejectedRegistrationWithoutBothCredentialsIsNotRetried)
{
    AuthState state = expiredState();
    state.deviceSecret.reset();
    state.refreshToken.clear();
    storeState(state);
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(401, "who are you"));

    EXPECT_EQ(test::failureText(store->accessToken(config())),
        u"Tarnwick authentication failed with HTTP 401: who are you"_s);
    EXPECT_EQ(
        requestLines(), (QList<QByteArray> {R"(POST /auth/anonymous {"device_id":"dev-1","app_version":"1.2.3"})"}));
    EXPECT_EQ(storedState(), state);
}

// Renewals are not merged: two overlapping calls send two refreshes. The second answer is released
// first and saved; when the first arrives, the item has changed, so its tokens are dropped and
// both callers end up with second-access.
TEST_F(AuthStoreTokens, CallersThatFindTheTokenExpiredTogetherEachRenewAndTheFirstSaveStays)
{
    storeState(expiredState());
    backend.on("POST", "/auth/refresh",
        {FakeBackend::Hold {"first"}, FakeBackend::Head {200, {}},
            FakeBackend::Body {tokenAnswer("first-access", "first-refresh", 3600)}});
    backend.on("POST", "/auth/refresh",
        {FakeBackend::Hold {"second"}, FakeBackend::Head {200, {}},
            FakeBackend::Body {tokenAnswer("second-access", "second-refresh", 3600)}});

    auto first = store->accessToken(config());
    // Waiting for the first request before starting the second call ties each call to its own
    // hold, since answers are handed out in order of arrival.
    test::spinUntil([this] { return backend.requests().size() == 1; });
    auto second = store->accessToken(config());
    test::spinUntil([this] { return backend.requests().size() == 2; });

    backend.release("second");
    EXPECT_EQ(test::runTask(std::move(second)), u"second-access"_s);
    // The item no longer holds the state the first renewal started from: it keeps the newer one.
    backend.release("first");
    EXPECT_EQ(test::runTask(std::move(first)), u"second-access"_s);
    EXPECT_EQ(storedState()->refreshToken, u"second-refresh"_s);
}

struct FailedAnswerCase {
    const char* name;
    FakeBackend::Script answer;
    QString text; // empty: any text
};

class AuthStoreFailedRenewal : public AuthStoreTokens, public ::testing::WithParamInterface<FailedAnswerCase> { };

TEST_P(AuthStoreFailedRenewal, SavesNothing)
{
    backend.on("POST", "/auth/refresh", GetParam().answer);
    const AuthState state = expiredState();
    storeState(state);
    const QString text = test::failureText(store->accessToken(config()));
    // For a dropped connection the wording is left open, and only some text is required.
    if (GetParam().text.isEmpty())
        EXPECT_FALSE(text.isEmpty());
    else
        EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(storedState(), state);
    // None of these is a rejection, so no registration follows.
    for (const auto& request : backend.requests())
        EXPECT_EQ(request.path, "/auth/refresh");
}

// Bytes that are not UTF-8 leave the message empty after the colon, but the HTTP status is still
// reported. An answer without expires_in is refused as a whole, even though both tokens are there.
INSTANTIATE_TEST_SUITE_P(Answers, AuthStoreFailedRenewal,
    ::testing::ValuesIn(std::vector<FailedAnswerCase> {
        {"server error", FakeBackend::respond(500, "backend down", "text/plain"),
            u"Tarnwick authentication failed with HTTP 500: backend down"_s},
        {"body not UTF-8", FakeBackend::respond(503, "\xff\xfe", "text/plain"),
            u"Tarnwick authentication failed with HTTP 503: "_s},
        {"no lifetime", FakeBackend::respond(200, R"({"access_token":"a","refresh_token":"r"})"),
            u"The data couldn't be read because it is missing."_s},
        {"not JSON", FakeBackend::respond(200, "<html>", "text/html"),
            u"The data couldn't be read because it isn't in the correct format."_s},
        {"connection reset", {FakeBackend::Reset {}}, {}},
    }),
    test::CaseName());

struct LifetimeCase {
    const char* name;
    qint64 expiresIn;
    std::int64_t stored;
};

class AuthStoreLifetime : public AuthStoreTokens, public ::testing::WithParamInterface<LifetimeCase> { };

// The stored lifetime is expires_in minus 60 seconds, but at least 30. So 3600 gives 3540, 90
// gives exactly the floor of 30, and 0 or -100 are raised to it.
TEST_P(AuthStoreLifetime, IsShortenedAndSaturates)
{
    backend.on("POST", "/auth/refresh", FakeBackend::respond(200, tokenAnswer("a", "r", GetParam().expiresIn)));
    storeState(expiredState());
    token();
    EXPECT_EQ(storedState()->expiresAt, time.now.addingSeconds(GetParam().stored));
}

// For the smallest value, subtracting 60 would overflow a signed 64-bit integer, so the expected
// 30 also guards against a wrap to a huge lifetime.
INSTANTIATE_TEST_SUITE_P(Lifetimes, AuthStoreLifetime,
    ::testing::Values(LifetimeCase {"anHour", 3600, 3540}, LifetimeCase {"atTheFloor", 90, 30},
        LifetimeCase {"zero", 0, 30}, LifetimeCase {"negative", -100, 30},
        LifetimeCase {"largest", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() - 60},
        LifetimeCase {"smallest", std::numeric_limits<qint64>::min(), 30}),
    test::CaseName());

// A locked item is not a missing one. Treating it as missing would register a new device and lose
// the stored identity, so the read error has to reach the caller.
TEST_F(AuthStoreTokens, ALockedItemIsAKeychainErrorAndNeverLeadsToARegistration)
{
    test::TestCollection collection;
    const AuthState state {u"dev-1"_s, u"secret-1"_s, u"acc"_s, u"ref"_s, time.now.addingSeconds(3600)};
    collection.addItem(service, account, state.toJSON());
    collection.lock();
    // This registration would succeed, so a store that wrongly fell through to it would show up in
    // the request list.
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(200, tokenAnswer("intruder", "r", 3600)));

    EXPECT_EQ(
        test::failureText(store->accessToken(config())), u"Tarnwick could not update Keychain auth state: -25308"_s);
    EXPECT_TRUE(backend.requests().isEmpty());

    // The failure is not remembered: the same store reads the item once it is unlocked, and its
    // hour of validity means no request is needed.
    collection.unlock();
    EXPECT_EQ(token(), u"acc"_s);
}

// Reads the real item but refuses every write, or every removal.
class RefusingKeychain final : public KeychainItemStoring {
public:
    enum class Refuse { writes, removals };
    RefusingKeychain(std::shared_ptr<KeychainItemStoring> inner, Refuse refuse)
        : m_inner(std::move(inner)),
          m_refuse(refuse)
    {
    }
    QCoro::Task<std::optional<QByteArray>> read() override { return m_inner->read(); }
    QCoro::Task<void> write(QByteArray data) override
    {
        return m_refuse == Refuse::writes ? refuse() : m_inner->write(std::move(data));
    }
    QCoro::Task<void> remove() override { return m_refuse == Refuse::removals ? refuse() : m_inner->remove(); }

private:
    // The co_return after the throw is never reached, but it makes this function a coroutine. The
    // exception is therefore kept in the task and appears when the task is awaited, as with a real
    // failing operation, and not at the call itself.
    static QCoro::Task<void> refuse()
    {
        throw KeychainError(KeychainError::authFailed);
        co_return;
    }
    // Shared with the test's own item, so the test can still inspect what is stored behind the
    // refusals.
    std::shared_ptr<KeychainItemStoring> m_inner;
    Refuse m_refuse;
};

// The refresh succeeds but its tokens cannot be saved, so the call fails instead of returning a
// token that was never stored. The -25293 in the message is the code of KeychainError::authFailed,
// passed through.
TEST_F(AuthStoreTokens, ARefusedSaveIsAKeychainErrorAndKeepsTheItem)
{
    const AuthState state = expiredState();
    storeState(state);
    backend.on("POST", "/auth/refresh", FakeBackend::respond(200, tokenAnswer("a", "r", 3600)));
    const auto refusing = makeStore(std::make_shared<RefusingKeychain>(item, RefusingKeychain::Refuse::writes));

    EXPECT_EQ(
        test::failureText(refusing->accessToken(config())), u"Tarnwick could not update Keychain auth state: -25293"_s);
    EXPECT_EQ(storedState(), state);
}

TEST_F(AuthStoreTokens, ARefusedRemovalOfARejectedDeviceIsAKeychainErrorAndRegistersNothing)
{
    const AuthState state = expiredState();
    storeState(state);
    backend.on("POST", "/auth/refresh", FakeBackend::respond(401, "no"));
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(401, "unknown device"));
    // Must stay unused: the old item has to be gone before a new device is registered, so a
    // refused removal stops after two requests.
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(200, tokenAnswer("orphan", "r", 3600)));
    const auto refusing = makeStore(std::make_shared<RefusingKeychain>(item, RefusingKeychain::Refuse::removals));

    EXPECT_EQ(
        test::failureText(refusing->accessToken(config())), u"Tarnwick could not update Keychain auth state: -25293"_s);
    EXPECT_EQ(backend.requests().size(), 2);
    EXPECT_EQ(storedState(), state);
}

// Holds every read of the real item until opened.
class HeldReads final : public KeychainItemStoring {
public:
    explicit HeldReads(std::shared_ptr<KeychainItemStoring> inner) : m_inner(std::move(inner)) { }
    // The item and the gate are passed by value into a static coroutine, so they live in its frame
    // and a suspended read does not depend on this object.
    QCoro::Task<std::optional<QByteArray>> read() override { return heldRead(m_inner, m_gate.get_token()); }
    QCoro::Task<void> write(QByteArray data) override { return m_inner->write(std::move(data)); }
    QCoro::Task<void> remove() override { return m_inner->remove(); }
    // A stop request cannot be taken back, so once opened the gate stays open and later reads no
    // longer wait.
    void open() { m_gate.request_stop(); }

private:
    static QCoro::Task<std::optional<QByteArray>> heldRead(
        std::shared_ptr<KeychainItemStoring> inner, std::stop_token gate)
    {
        try {
            // The hour is only meant to outlast the test. Opening the gate ends the sleep with
            // CancellationError, which is the expected way on and is therefore swallowed.
            co_await sleepFor(std::chrono::hours(1), std::move(gate));
        } catch (const CancellationError&) {
        }
        // Stands after the handler because co_await is not allowed inside a catch block.
        co_return co_await inner->read();
    }
    std::shared_ptr<KeychainItemStoring> m_inner;
    std::stop_source m_gate;
};

TEST_F(AuthStoreTokens, AStopWhileWaitingForTheItemEndsAtOnceAndTheStoreWorksAfterwards)
{
    storeState({u"dev-1"_s, u"secret-1"_s, u"acc"_s, u"ref"_s, time.now.addingSeconds(3600)});
    const auto held = std::make_shared<HeldReads>(item);
    const auto gated = makeStore(held);
    // Started first, so this call is the one held in its read while the next one has to wait for
    // the item.
    auto reading = gated->accessToken(config());
    std::stop_source stop;
    auto waiting = gated->accessToken(config(), stop.get_token());

    stop.request_stop();
    // Ends while the first call still holds the item.
    EXPECT_THROW(test::runTask(std::move(waiting)), CancellationError);
    // The stop hit only the waiting call; the first one still finishes normally once its read goes
    // through.
    held->open();
    EXPECT_EQ(test::runTask(std::move(reading)), u"acc"_s);
    // A third call shows that the cancelled one left nothing locked behind.
    EXPECT_EQ(test::runTask(gated->accessToken(config())), u"acc"_s);
    EXPECT_TRUE(backend.requests().isEmpty());
}

} // namespace
} // namespace tarnwick
