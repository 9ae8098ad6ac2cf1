#include "backend/AuthPayloads.h"
#include "support/StrictJSON.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

TEST(AuthPayloads, RequestBodiesLeaveAbsentDeviceKeysOut)
{
    EXPECT_EQ(anonymousRequestBody(u"d"_s, u"s"_s, u"1.2"_s),
        QByteArray(R"({"device_id":"d","device_secret":"s","app_version":"1.2"})"));
    EXPECT_EQ(
        anonymousRequestBody(u"d"_s, std::nullopt, u"dev"_s), QByteArray(R"({"device_id":"d","app_version":"dev"})"));
    EXPECT_EQ(anonymousRequestBody(std::nullopt, std::nullopt, u"dev"_s), QByteArray(R"({"app_version":"dev"})"));
    EXPECT_EQ(refreshRequestBody(u"r"_s), QByteArray(R"({"refresh_token":"r"})"));
}

TEST(AuthPayloads, TokenAnswerNeedsBothTokensAndTheLifetime)
{
    const auto answer = TokenPayload::fromJSON(
        R"({"access_token":"a","refresh_token":"r","expires_in":3600,"device_id":"d","extra":{}})");
    EXPECT_EQ(answer.accessToken, u"a"_s);
    EXPECT_EQ(answer.expiresIn, 3600);
    EXPECT_EQ(answer.deviceID, u"d"_s);
    EXPECT_EQ(answer.deviceSecret, std::nullopt);

    const char* const undecodable[] = {
        R"({"access_token":"a","refresh_token":"r"})",
        R"({"access_token":"a","expires_in":1})",
        R"({"access_token":"a","refresh_token":"r","expires_in":"60"})",
        R"({"access_token":"a","refresh_token":"r","expires_in":1.5})",
        R"({"access_token":"a","refresh_token":"r","expires_in":1,"device_id":3})",
        "<html>",
    };
    for (const char* data : undecodable)
        EXPECT_THROW(TokenPayload::fromJSON(data), json::DecodingError) << data;
}

TEST(AuthPayloads, PollAnswerCarriesTokensOnlyWithAllThreeKeys)
{
    struct Case {
        const char* json;
        std::optional<QString> status;
        bool hasTokens;
    };
    const Case cases[] = {
        {"{}", std::nullopt, false},
        {R"({"status":"pending"})", u"pending"_s, false},
        {R"({"status":null,"access_token":"a","refresh_token":"r"})", std::nullopt, false},
        {R"({"status":"expired","access_token":"a","refresh_token":"r","expires_in":60})", u"expired"_s, true},
        {R"({"access_token":"a","refresh_token":"r","expires_in":60,"device_secret":"s"})", std::nullopt, true},
    };
    for (const Case& c : cases) {
        const auto payload = LoginPollPayload::fromJSON(c.json);
        EXPECT_EQ(payload.status, c.status) << c.json;
        EXPECT_EQ(payload.tokens.has_value(), c.hasTokens) << c.json;
    }
    EXPECT_THROW(LoginPollPayload::fromJSON(R"({"status":1})"), json::DecodingError);
    EXPECT_THROW(LoginPollPayload::fromJSON(R"({"expires_in":"soon"})"), json::DecodingError);
}

TEST(AuthPayloads, ChallengeAnswerNeedsBothKeys)
{
    const auto challenge = LoginChallengePayload::fromJSON(R"({"challenge_id":"c1","login_url":"https://x/y"})");
    EXPECT_EQ(challenge.challengeID, u"c1"_s);
    EXPECT_EQ(challenge.loginURL, u"https://x/y"_s);
    EXPECT_THROW(LoginChallengePayload::fromJSON(R"({"challenge_id":"c1"})"), json::DecodingError);
}

TEST(AuthPayloads, StoredLifetimeSaturates)
{
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    const std::pair<std::int64_t, std::int64_t> cases[]
        = {{3600, 3540}, {91, 31}, {90, 30}, {0, 30}, {-1, 30}, {min, 30}, {max, max - 60}};
    for (const auto& [expiresIn, lifetime] : cases)
        EXPECT_EQ(storedLifetimeSeconds(expiresIn), lifetime) << expiresIn;
}

TEST(AuthPayloads, MergeKeepsStoredDeviceCredentialsUnlessTheAnswerHasNew)
{
    const AuthState base {u"old-id"_s, u"old-secret"_s, u"old-a"_s, u"old-r"_s, {1}};
    const ReferenceDate now {1000};

    const AuthState kept = mergedState(base, TokenPayload {u"a"_s, u"r"_s, 3600, std::nullopt, std::nullopt}, now);
    EXPECT_EQ(kept, (AuthState {u"old-id"_s, u"old-secret"_s, u"a"_s, u"r"_s, {4540}}));

    const AuthState replaced = mergedState(base, TokenPayload {u"a"_s, u"r"_s, -5, u"new-id"_s, u"new-secret"_s}, now);
    EXPECT_EQ(replaced, (AuthState {u"new-id"_s, u"new-secret"_s, u"a"_s, u"r"_s, {1030}}));

    const AuthState fresh
        = mergedState(AuthState::empty(), TokenPayload {u"a"_s, u"r"_s, 60, std::nullopt, std::nullopt}, now);
    EXPECT_EQ(fresh.deviceID, std::nullopt);
    EXPECT_EQ(fresh.expiresAt, ReferenceDate {1030});

    const AuthState huge = mergedState(
        base, TokenPayload {u"a"_s, u"r"_s, std::numeric_limits<std::int64_t>::max(), std::nullopt, std::nullopt}, now);
    EXPECT_GT(huge.expiresAt, now.addingSeconds(std::numeric_limits<std::int64_t>::max() / 2));
}

} // namespace
} // namespace tarnwick
