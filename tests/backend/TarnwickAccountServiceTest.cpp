/*
 * Runs the account service against a scripted fake backend and checks the returned value, the
 * failure text or the requests that arrived. The fixture stores a session before each test, so a
 * status or billing call can go straight to its own path with the stored access token. Answers are
 * registered by method and path at the service root, whichever suffix the configured address has.
 * The tests cover strict decoding, refused and oversized answers, billing pages, and sign-in,
 * whose result lands in the auth store that the service shares with the fixture.
 */
#include "backend/TarnwickAccountService.h"
#include "AuthStoreFixture.h"
#include "backend/ServiceExchange.h"
#include "backend/SharedNetworkAccessManager.h"
#include "backend/TarnwickAccountAction.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/StrictJSON.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeBackend;

// rest is pasted in behind a comma, so it must hold at least one JSON member and no leading comma.
// The amounts do not fit in 32 bits: cut to 32 bits, used (4294967296, or 2^32) would become 0 and
// limit would become 705032704, so a narrowing conversion shows up in the tests.
QByteArray statusBody(const QByteArray& quotaTier, const QByteArray& rest)
{
    return R"({"quota":{"tier":")" + quotaTier
        + R"(","limit":5000000000,"used":4294967296,"remaining":705032704,"period_key":"2025-06","reset_at":"2025-07-01"},)"
        + rest + "}";
}

class AccountService : public ::testing::Test, public test::AuthStoreFixture {
protected:
    AccountService()
    {
        // The access token is good for another hour by the fixture's clock, so no token request
        // has to precede the call under test. Tests that count requests depend on this.
        storeState({u"dev-1"_s, u"sec-1"_s, u"anon-access"_s, u"anon-refresh"_s, time.now.addingSeconds(3600)});
    }

    // As a member of the derived class it is built after the AuthStoreFixture base, whose store it
    // needs, and destroyed before it.
    TarnwickAccountService service {*store, &sharedNetworkAccessManager()};
};

// The configured address ends in "/v1/responses", yet the only scripted answer is for "/me"
// directly below the root, so the suffix has to be removed first.
TEST_F(AccountService, StatusComesFromTheRootWithTheBearerToken)
{
    backend.on("GET", "/me",
        FakeBackend::respond(200, statusBody("free", R"("user":{"id":"u1","tier":"free"},"stripe_enabled":false)")));

    const TarnwickAccountStatus status = test::runTask(service.accountStatus(config(u"/v1/responses"_s), {}));
    EXPECT_EQ(status.quota.limit, 5000000000);
    EXPECT_EQ(status.quota.used, 4294967296);
    EXPECT_EQ(status.user->id, u"u1"_s);
    // A free quota leads to an upgrade even though this answer has billing switched off.
    EXPECT_EQ(accountAction(status), TarnwickAccountAction::upgrade);
    ASSERT_EQ(backend.requests().size(), 1);
    const auto request = backend.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Authorization"), "Bearer anon-access");
    // The GET has no body, so it must not announce a content type.
    EXPECT_TRUE(request.header("Content-Type").isNull());
}

// A decoded answer is judged by the action it leads to, which depends on the quota tier, the user,
// the customer and the billing flag together.
struct StatusCase {
    const char* name;
    QByteArray body;
    std::optional<TarnwickAccountAction> action; // no value: the answer fails to decode
};

class AccountStatusAnswer : public AccountService, public ::testing::WithParamInterface<StatusCase> { };

// Optional parts may be absent or null, but a value of the wrong type is an error even there:
// "user": null leads to sign-in, while "user": "u1" throws. Unknown keys are ignored at every
// level.
TEST_P(AccountStatusAnswer, IsDecodedStrictly)
{
    backend.on("GET", "/me", FakeBackend::respond(200, GetParam().body));
    if (GetParam().action)
        EXPECT_EQ(accountAction(test::runTask(service.accountStatus(config(), {}))), *GetParam().action);
    else
        EXPECT_THROW(test::runTask(service.accountStatus(config(), {})), json::DecodingError);
}

// The quota's tier outweighs the user's: an anonymous quota asks for sign-in although a user with
// tier "free" is present. Tiers are compared with case, so "Free" leads to no action, and an empty
// customer id counts like a missing one.
INSTANTIATE_TEST_SUITE_P(Answers, AccountStatusAnswer,
    ::testing::ValuesIn(std::vector<StatusCase> {
        {"unknown keys everywhere",
            R"({"quota":{"tier":"pro","limit":1,"used":0,"remaining":1,"period_key":"p","reset_at":"r","x":[]},)"
            R"("user":{"id":"u","tier":"pro","stripe_customer_id":"cus_1","y":{}},"device":{"id":"d","z":1},)"
            R"("stripe_enabled":true,"extra":null})",
            TarnwickAccountAction::manage},
        {"no user", statusBody("pro", R"("stripe_enabled":true)"), TarnwickAccountAction::signIn},
        {"null user and device", statusBody("free", R"("user":null,"device":null,"stripe_enabled":true)"),
            TarnwickAccountAction::signIn},
        {"anonymous tier", statusBody("anonymous", R"("user":{"id":"u","tier":"free"},"stripe_enabled":true)"),
            TarnwickAccountAction::signIn},
        {"pro without customer", statusBody("pro", R"("user":{"id":"u","tier":"pro"},"stripe_enabled":true)"),
            TarnwickAccountAction::none},
        {"pro with empty customer",
            statusBody("pro", R"("user":{"id":"u","tier":"pro","stripe_customer_id":""},"stripe_enabled":true)"),
            TarnwickAccountAction::none},
        {"tier in other case", statusBody("Free", R"("user":{"id":"u","tier":"free"},"stripe_enabled":true)"),
            TarnwickAccountAction::none},
        {"user of the wrong type", statusBody("free", R"("user":"u1","stripe_enabled":true)"), std::nullopt},
        {"email of the wrong type",
            statusBody("free", R"("user":{"id":"u","tier":"free","email":5},"stripe_enabled":true)"), std::nullopt},
        {"customer of the wrong type",
            statusBody("pro", R"("user":{"id":"u","tier":"pro","stripe_customer_id":true},"stripe_enabled":true)"),
            std::nullopt},
        {"device of the wrong type", statusBody("free", R"("device":7,"stripe_enabled":true)"), std::nullopt},
        {"device id of the wrong type", statusBody("free", R"("device":{"id":7},"stripe_enabled":true)"), std::nullopt},
        {"no billing flag", statusBody("free", R"("user":{"id":"u","tier":"free"})"), std::nullopt},
        {"no quota", R"({"stripe_enabled":true})", std::nullopt},
        {"quota without reset",
            R"({"quota":{"tier":"free","limit":1,"used":0,"remaining":1,"period_key":"p"},"stripe_enabled":true})",
            std::nullopt},
        {"not JSON", "<html>", std::nullopt},
    }),
    test::CaseName());

// The single request shows that a 401 leads neither to a token refresh nor to a second try. The
// server's own text ends up in the message.
TEST_F(AccountService, ARejectedStatusRequestIsReportedNotRenewed)
{
    backend.on("GET", "/me", FakeBackend::respond(401, "token revoked", "text/plain"));
    EXPECT_EQ(test::failureText(service.accountStatus(config(), {})),
        u"Tarnwick account request failed with HTTP 401: token revoked"_s);
    EXPECT_EQ(backend.requests().size(), 1);
}

// The Location header names a second backend by its absolute address, so a followed redirect would
// show up there as a request. Instead the 301 is reported with its body, like other failed
// statuses.
TEST_F(AccountService, ARedirectIsReportedNotFollowed)
{
    FakeBackend elsewhere;
    const QByteArray target = elsewhere.baseURL().resolved(QUrl(u"/me"_s)).toEncoded();
    backend.on("GET", "/me", {FakeBackend::Head {301, {{"Location", target}}}, FakeBackend::Body {"moved"}});
    EXPECT_EQ(test::failureText(service.accountStatus(config(), {})),
        u"Tarnwick account request failed with HTTP 301: moved"_s);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

FakeBackend::Script streamedPastTheLimit()
{
    // Chunks of 64 KiB, one more than the limit holds.
    FakeBackend::Script streamed {FakeBackend::Head {200, {}}};
    // The <= is what adds the extra chunk: with a limit of 1 MiB the loop runs 17 times and sends
    // 1,114,112 bytes.
    for (qint64 sent = 0; sent <= serviceAnswerLimit; sent += 1 << 16)
        streamed.append(FakeBackend::Body {QByteArray(1 << 16, ' ')});
    // The script ends in a hold and not with the end of the answer, so the refusal has to come
    // from the bytes counted so far.
    streamed.append(FakeBackend::Hold {"never"});
    return streamed;
}

struct LargeAnswerCase {
    const char* name;
    FakeBackend::Script answer;
};

class AccountServiceLargeAnswer : public AccountService, public ::testing::WithParamInterface<LargeAnswerCase> { };

// Both ways of exceeding the limit must give the same text. It names no HTTP status, although the
// backend answered 200, because the answer is given up before it can be judged.
TEST_P(AccountServiceLargeAnswer, OverOneMebibyteIsRefusedAsANetworkError)
{
    backend.on("GET", "/me", GetParam().answer);
    EXPECT_EQ(test::failureText(service.accountStatus(config(), {})), u"The server's answer is too large."_s);
}

INSTANTIATE_TEST_SUITE_P(Answers, AccountServiceLargeAnswer,
    ::testing::ValuesIn(std::vector<LargeAnswerCase> {
        {"streamed", streamedPastTheLimit()},
        // Refused on the announcement, before any body comes.
        {"announced",
            {FakeBackend::Head {200, {{"Content-Length", QByteArray::number(serviceAnswerLimit + 1)}}},
                FakeBackend::Hold {"never"}}},
    }),
    test::CaseName());

// The limit itself is still allowed; one byte more would give the text of the test above. Only the
// start of the message is compared, which leaves open how much of the body it quotes.
TEST_F(AccountService, AFailedAnswerOfExactlyTheLimitIsReported)
{
    backend.on("GET", "/me", FakeBackend::respond(500, QByteArray(serviceAnswerLimit, 'x'), "text/plain"));
    EXPECT_TRUE(test::failureText(service.accountStatus(config(), {}))
                    .startsWith(u"Tarnwick account request failed with HTTP 500: xxx"_s));
}

// With the stored item removed there is no token, so the status call first has to ask for an
// anonymous one. That request fails, and its text must come through without being reworded as a
// failed account request.
TEST_F(AccountService, TokenFailuresArriveAsTheyAre)
{
    test::runTask(item->remove());
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(500, "down", "text/plain"));
    EXPECT_EQ(test::failureText(service.accountStatus(config(), {})),
        u"Tarnwick authentication failed with HTTP 500: down"_s);
}

// Two different suffixes lead to the same root. Both requests are POSTs without a body, and so
// without a content type. Plain http is accepted for the localhost page, unlike the remote address
// in the table below.
TEST_F(AccountService, BillingPagesArePostedForAtTheRoot)
{
    backend.on("POST", "/billing/checkout", FakeBackend::respond(200, R"({"url":"https://pay.example.com/c","x":1})"));
    backend.on("POST", "/billing/portal", FakeBackend::respond(200, R"({"url":"http://localhost:4242/portal"})"));

    EXPECT_EQ(test::runTask(service.checkoutURL(config(u"/v1/responses"_s), {})), QUrl(u"https://pay.example.com/c"_s));
    EXPECT_EQ(test::runTask(service.billingPortalURL(config(u"/v1"_s), {})), QUrl(u"http://localhost:4242/portal"_s));
    ASSERT_EQ(backend.requests().size(), 2);
    for (const auto& request : backend.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Authorization"), "Bearer anon-access");
        EXPECT_TRUE(request.header("Content-Type").isNull());
        EXPECT_TRUE(request.body.isEmpty());
    }
}

struct PageCase {
    const char* name;
    const char* url;
};

class BillingAnswerWithoutAPage : public AccountService, public ::testing::WithParamInterface<PageCase> { };

// The address is pasted into the JSON text unescaped, so a row must not contain quotes or
// backslashes. Every answer decodes properly; what is refused is the address itself, for being
// empty, having no scheme, or using a scheme or host that is not accepted.
TEST_P(BillingAnswerWithoutAPage, IsMissingURL)
{
    backend.on(
        "POST", "/billing/checkout", FakeBackend::respond(200, R"({"url":")" + QByteArray(GetParam().url) + R"("})"));
    EXPECT_EQ(
        test::failureText(service.checkoutURL(config(), {})), u"Tarnwick account request did not include a URL."_s);
}

INSTANTIATE_TEST_SUITE_P(Addresses, BillingAnswerWithoutAPage,
    ::testing::Values(PageCase {"empty", ""}, PageCase {"notAURL", "not a url"},
        PageCase {"remoteHTTP", "http://pay.example.com/c"}, PageCase {"file", "file:///etc/passwd"},
        PageCase {"javascript", "javascript:alert(1)"}, PageCase {"otherScheme", "smb://server/share"}),
    test::CaseName());

// A missing key is a decoding error, whereas a key with an unusable address gives the missing URL
// message.
TEST_F(AccountService, ABillingAnswerWithoutItsURLKeyIsUndecodable)
{
    backend.on("POST", "/billing/portal", FakeBackend::respond(200, R"({"link":"https://pay.example.com"})"));
    EXPECT_THROW(test::runTask(service.billingPortalURL(config(), {})), json::DecodingError);
}

// The id from the first answer forms the path of the second request: "c-7" is polled at
// "/auth/login-challenge/c-7".
TEST_F(AccountService, SignInIsForwardedToTheAuthStore)
{
    backend.on("POST", "/auth/login-challenge",
        FakeBackend::respond(200, R"({"challenge_id":"c-7","login_url":"https://login.example.com/c-7"})"));
    backend.on("GET", "/auth/login-challenge/c-7",
        FakeBackend::respond(200, tokenAnswer("user-access", "user-refresh", 3600)));

    // Calling through the interface shows that the service overrides both sign-in methods there.
    TarnwickAccountServicing& servicing = service;
    const TarnwickLoginChallenge challenge = test::runTask(servicing.createGoogleLoginChallenge(config(), {}));
    EXPECT_EQ(challenge.id, u"c-7"_s);
    test::runTask(servicing.waitForGoogleLogin(config(), challenge.id, {}));
    // The user's token has replaced the "anon-access" token that the fixture stored.
    EXPECT_EQ(storedState()->accessToken, u"user-access"_s);
}

} // namespace
} // namespace tarnwick
