/*
 * Pins the exact request bodies sent for authentication, the decoding of the answers, and the step
 * from a decoded token answer to stored state. The table-driven suites run named JSON or number
 * cases through one shared assertion each. A token or challenge answer that lacks a required key
 * throws json::DecodingError, while a poll answer may lack any key and still decode. The lifetime
 * cases lead up to the merge test, where the same shortened lifetime is added to the clock to give
 * an absolute expiry.
 */
#include "backend/AuthPayloads.h"
#include "support/CaseName.h"
#include "support/StrictJSON.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

TEST(AuthPayloads, RequestBodiesLeaveAbsentDeviceKeysOut)
{
    // The comparison is on raw bytes, so key order and the absence of whitespace count as well as
    // the values.
    EXPECT_EQ(anonymousRequestBody(u"d"_s, u"s"_s, u"1.2"_s),
        QByteArray(R"({"device_id":"d","device_secret":"s","app_version":"1.2"})"));
    // An absent optional has to drop its key altogether; writing null or an empty string would
    // fail here.
    EXPECT_EQ(
        anonymousRequestBody(u"d"_s, std::nullopt, u"dev"_s), QByteArray(R"({"device_id":"d","app_version":"dev"})"));
    EXPECT_EQ(anonymousRequestBody(std::nullopt, std::nullopt, u"dev"_s), QByteArray(R"({"app_version":"dev"})"));
    EXPECT_EQ(refreshRequestBody(u"r"_s), QByteArray(R"({"refresh_token":"r"})"));
}

TEST(AuthPayloads, TokenAnswerNeedsBothTokensAndTheLifetime)
{
    // The unknown key "extra" must be ignored, and the missing device_secret must come out as an
    // absent optional instead of an error.
    const auto answer = TokenPayload::fromJSON(
        R"({"access_token":"a","refresh_token":"r","expires_in":3600,"device_id":"d","extra":{}})");
    EXPECT_EQ(answer.accessToken, u"a"_s);
    EXPECT_EQ(answer.expiresIn, 3600);
    EXPECT_EQ(answer.deviceID, u"d"_s);
    EXPECT_EQ(answer.deviceSecret, std::nullopt);
}

struct AnswerCase {
    const char* name;
    const char* json;
};

class UndecodableTokenAnswer : public ::testing::TestWithParam<AnswerCase> { };

TEST_P(UndecodableTokenAnswer, IsADecodingError)
{
    EXPECT_THROW(TokenPayload::fromJSON(GetParam().json), json::DecodingError);
}

// Each case breaks one thing in an otherwise valid answer. Numbers are not coerced: the text "60"
// and the fraction 1.5 are both refused as a lifetime, and an optional key such as device_id still
// fails when its type is wrong.
INSTANTIATE_TEST_SUITE_P(Answers, UndecodableTokenAnswer,
    ::testing::Values(AnswerCase {"noLifetime", R"({"access_token":"a","refresh_token":"r"})"},
        AnswerCase {"noRefreshToken", R"({"access_token":"a","expires_in":1})"},
        AnswerCase {"lifetimeAsText", R"({"access_token":"a","refresh_token":"r","expires_in":"60"})"},
        AnswerCase {"fractionalLifetime", R"({"access_token":"a","refresh_token":"r","expires_in":1.5})"},
        AnswerCase {"deviceIDAsNumber", R"({"access_token":"a","refresh_token":"r","expires_in":1,"device_id":3})"},
        AnswerCase {"notJSON", "<html>"}),
    test::CaseName());

struct PollCase {
    const char* name;
    const char* json;
    std::optional<QString> status;
    bool hasTokens;
};

class PollAnswer : public ::testing::TestWithParam<PollCase> { };

// Here an incomplete token set is no error: without expires_in the payload decodes with no tokens.
// The status plays no part in that, so "expired" alongside three token keys still yields tokens,
// and a null status counts as absent.
TEST_P(PollAnswer, CarriesTokensOnlyWithAllThreeKeys)
{
    const auto payload = LoginPollPayload::fromJSON(GetParam().json);
    EXPECT_EQ(payload.status, GetParam().status);
    EXPECT_EQ(payload.tokens.has_value(), GetParam().hasTokens);
}

INSTANTIATE_TEST_SUITE_P(Answers, PollAnswer,
    ::testing::ValuesIn(std::vector<PollCase> {
        {"empty", "{}", std::nullopt, false},
        {"pending", R"({"status":"pending"})", u"pending"_s, false},
        {"noLifetime", R"({"status":null,"access_token":"a","refresh_token":"r"})", std::nullopt, false},
        {"statusAndTokens", R"({"status":"expired","access_token":"a","refresh_token":"r","expires_in":60})",
            u"expired"_s, true},
        {"tokensWithoutStatus", R"({"access_token":"a","refresh_token":"r","expires_in":60,"device_secret":"s"})",
            std::nullopt, true},
    }),
    test::CaseName());

TEST(AuthPayloads, PollAnswerWithValuesOfTheWrongTypeIsUndecodable)
{
    // Leniency covers missing keys, not wrong types. The second body lacks both tokens, so it
    // could never yield any, yet its textual expires_in must still throw.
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

struct LifetimeCase {
    const char* name;
    std::int64_t expiresIn;
    std::int64_t stored;
};

class StoredLifetime : public ::testing::TestWithParam<LifetimeCase> { };

// The expected value is expiresIn less 60, but at least 30: 3600 gives 3540, 91 gives 31, and 90
// meets the floor at 30. Zero and negative lifetimes land on the floor too. The smallest int64
// guards against overflow, because subtracting 60 from it before clamping would be undefined.
TEST_P(StoredLifetime, IsAMinuteShorterAndSaturates)
{
    EXPECT_EQ(storedLifetimeSeconds(GetParam().expiresIn), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Lifetimes, StoredLifetime,
    ::testing::Values(LifetimeCase {"anHour", 3600, 3540}, LifetimeCase {"justAboveTheFloor", 91, 31},
        LifetimeCase {"atTheFloor", 90, 30}, LifetimeCase {"zero", 0, 30}, LifetimeCase {"negative", -1, 30},
        LifetimeCase {"smallest", std::numeric_limits<std::int64_t>::min(), 30},
        LifetimeCase {
            "largest", std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max() - 60}),
    test::CaseName());

TEST(AuthPayloads, MergeKeepsStoredDeviceCredentialsUnlessTheAnswerHasNew)
{
    const AuthState base {u"old-id"_s, u"old-secret"_s, u"old-a"_s, u"old-r"_s, {1}};
    const ReferenceDate now {1000};

    // Tokens come from the answer, and device keys from the base when the answer has none. The
    // expiry is 1000 + (3600 - 60) = 4540.
    const AuthState kept = mergedState(base, TokenPayload {u"a"_s, u"r"_s, 3600, std::nullopt, std::nullopt}, now);
    EXPECT_EQ(kept, (AuthState {u"old-id"_s, u"old-secret"_s, u"a"_s, u"r"_s, {4540}}));

    // A lifetime of -5 is raised to the floor of 30, so the expiry is 1030 and not a moment in the
    // past.
    const AuthState replaced = mergedState(base, TokenPayload {u"a"_s, u"r"_s, -5, u"new-id"_s, u"new-secret"_s}, now);
    EXPECT_EQ(replaced, (AuthState {u"new-id"_s, u"new-secret"_s, u"a"_s, u"r"_s, {1030}}));

    const AuthState fresh
        = mergedState(AuthState::empty(), TokenPayload {u"a"_s, u"r"_s, 60, std::nullopt, std::nullopt}, now);
    EXPECT_EQ(fresh.deviceID, std::nullopt);
    EXPECT_EQ(fresh.expiresAt, ReferenceDate {1030});

    // The expiry is held in floating point, where a sum this large is rounded, so the check is a
    // lower bound of half the maximum. A sum that wrapped to a negative value would fail it.
    const AuthState huge = mergedState(
        base, TokenPayload {u"a"_s, u"r"_s, std::numeric_limits<std::int64_t>::max(), std::nullopt, std::nullopt}, now);
    EXPECT_GT(huge.expiresAt, now.addingSeconds(std::numeric_limits<std::int64_t>::max() / 2));
}

} // namespace
} // namespace tarnwick
