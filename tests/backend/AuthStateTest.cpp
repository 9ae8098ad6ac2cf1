/*
 * Fixes the stored JSON form of AuthState: its field names, its optional device keys and its
 * expiry in seconds from the start of 2001 UTC. States are encoded and decoded again to show that
 * nothing is lost, including fractions of a second. Input that cannot be decoded gives an empty
 * optional, not an exception, so a damaged item reads like a missing one.
 */
#include "backend/AuthState.h"
#include "support/CaseName.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

TEST(AuthState, EncodesTheFieldNamesWithDeviceKeysOnlyWhenPresent)
{
    const AuthState full {u"dev-1"_s, u"sec-1"_s, u"acc"_s, u"ref"_s, {12.5}};
    EXPECT_EQ(full.toJSON(),
        QByteArray(
            R"({"deviceID":"dev-1","deviceSecret":"sec-1","accessToken":"acc","refreshToken":"ref","expiresAt":12.5})"));
    // Dates before the reference moment are negative, and a whole number keeps its decimal point:
    // -3.0 is written as such and not as -3.
    const AuthState bare {std::nullopt, std::nullopt, u"acc"_s, u"ref"_s, {-3.0}};
    EXPECT_EQ(bare.toJSON(), QByteArray(R"({"accessToken":"acc","refreshToken":"ref","expiresAt":-3.0})"));
}

TEST(AuthState, DecodesWhatItEncodesIncludingFractionalDates)
{
    // The fraction has more digits than a double can hold at this size, so the encoder must write
    // enough of them for the same double to be read back. The state comparison is exact, with no
    // tolerance.
    const AuthState state {u"dev"_s, std::nullopt, u"a"_s, u"r"_s, {800000000.123456789}};
    EXPECT_EQ(AuthState::fromJSON(state.toJSON()), state);
    const auto decoded = AuthState::fromJSON(R"({"accessToken":"a","refreshToken":"r","expiresAt":0.1})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->expiresAt.seconds, 0.1);
    // The number must also be written in short form: 0.1 returns as 0.1, without a tail of
    // rounding digits.
    EXPECT_EQ(decoded->toJSON(), QByteArray(R"({"accessToken":"a","refreshToken":"r","expiresAt":0.1})"));
}

TEST(AuthState, NullDeviceKeysAreAbsentAndStayOutWhenSavedAgain)
{
    const auto decoded = AuthState::fromJSON(R"({"deviceID":null,"accessToken":"a","refreshToken":"r","expiresAt":5})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->deviceID, std::nullopt);
    EXPECT_EQ(decoded->deviceSecret, std::nullopt);
    // Both device keys begin with "device", so this one search covers them, including a key
    // written with a null value.
    EXPECT_FALSE(decoded->toJSON().contains("device"));
}

TEST(AuthState, ZeroIsTheFirstMomentOf2001)
{
    const auto decoded = AuthState::fromJSON(R"({"accessToken":"a","refreshToken":"r","expiresAt":0,"other":[1]})");
    ASSERT_TRUE(decoded);
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_EQ(decoded->expiresAt, ReferenceDate::fromDateTime(reference));
    // Ninety seconds after the reference gives 90.0, which fixes the unit as seconds as well as
    // the origin.
    EXPECT_EQ(ReferenceDate::fromDateTime(reference.addSecs(90)).seconds, 90.0);
}

struct ItemCase {
    const char* name;
    const char* json;
};

class UndecodableItem : public ::testing::TestWithParam<ItemCase> { };

TEST_P(UndecodableItem, LoadsAsNothing)
{
    EXPECT_EQ(AuthState::fromJSON(GetParam().json), std::nullopt);
}

// A null access token is refused although a null device ID is accepted, because the token is
// required. An optional key with the wrong type, such as a numeric deviceID, spoils the whole
// item.
INSTANTIATE_TEST_SUITE_P(Items, UndecodableItem,
    ::testing::Values(ItemCase {"notJSON", "not json"}, ItemCase {"empty", ""}, ItemCase {"array", "[]"},
        ItemCase {"noAccessToken", R"({"refreshToken":"r","expiresAt":1})"},
        ItemCase {"noRefreshToken", R"({"accessToken":"a","expiresAt":1})"},
        ItemCase {"noExpiry", R"({"accessToken":"a","refreshToken":"r"})"},
        ItemCase {"expiryAsText", R"({"accessToken":"a","refreshToken":"r","expiresAt":"soon"})"},
        ItemCase {"nullAccessToken", R"({"accessToken":null,"refreshToken":"r","expiresAt":1})"},
        ItemCase {"deviceIDAsNumber", R"({"deviceID":7,"accessToken":"a","refreshToken":"r","expiresAt":1})"}),
    test::CaseName());

TEST(AuthState, EmptyHasNoCredentialsAndExpiredLongAgo)
{
    const AuthState empty = AuthState::empty();
    EXPECT_FALSE(empty.deviceID || empty.deviceSecret);
    EXPECT_TRUE(empty.accessToken.isEmpty() && empty.refreshToken.isEmpty());
    // The expiry lies before 2 January of year 1, so the empty state counts as expired against any
    // present-day clock.
    EXPECT_LT(empty.expiresAt, ReferenceDate::fromDateTime(QDateTime(QDate(1, 1, 2), QTime(0, 0), QTimeZone::utc())));
}

} // namespace
} // namespace tarnwick
