/*
 * Checks how account data becomes text and numbers for the settings page: the tier's name, the
 * sentence about the reset date and the fill of the usage bar. Each group is a table whose rows
 * feed one input to one function and compare the result. Nothing is shared between rows, so their
 * order does not matter.
 */
#include "app/settings/AccountPresentation.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

struct TierCase {
    const char* name;
    QString tier;
    QString shown;
};

class TierDisplay : public ::testing::TestWithParam<TierCase> { };

TEST_P(TierDisplay, IsCapitalisedWordByWord)
{
    EXPECT_EQ(displayTier(GetParam().tier), GetParam().shown);
}

// A space starts a new word and a hyphen does not: "team-plan" gives "Team-plan". Letters after
// the first are lowered, so "ENTERPRISE plus" gives "Enterprise Plus".
INSTANTIATE_TEST_SUITE_P(Tiers, TierDisplay,
    ::testing::ValuesIn(std::vector<TierCase> {
        {"anonymous", u"anonymous"_s, u"Anonymous"_s},
        {"free", u"free"_s, u"Free"_s},
        {"pro", u"pro"_s, u"Pro"_s},
        {"capitalisedAlready", u"Pro"_s, u"Pro"_s},
        {"other", u"enterprise"_s, u"Enterprise"_s},
        {"twoWordsInCapitals", u"ENTERPRISE plus"_s, u"Enterprise Plus"_s},
        {"hyphenated", u"team-plan"_s, u"Team-plan"_s},
        {"empty", u""_s, u""_s},
    }),
    test::CaseName());

struct ResetCase {
    const char* name;
    QString resetAt;
    QString description;
};

class ResetDescription : public ::testing::TestWithParam<ResetCase> { };

TEST_P(ResetDescription, OnlyInternetTimesWithoutFractionsGiveADate)
{
    // The period "2026-01" is an ordinary one, which leaves the reset time alone to decide the
    // text.
    const TarnwickQuotaSnapshot quota {u"free"_s, 1, 0, 1, u"2026-01"_s, GetParam().resetAt};
    EXPECT_EQ(resetDescription(quota), GetParam().description);
}

// The year-one rule needs no valid time: "0001-garbage" still gives "Lifetime". Any other text
// that fails to parse as a whole gives the "unavailable" sentence, be it a fraction, a missing
// offset or one leading space.
INSTANTIATE_TEST_SUITE_P(ResetTimes, ResetDescription,
    ::testing::ValuesIn(std::vector<ResetCase> {
        {"utc", u"2026-01-05T12:00:00Z"_s, u"Resets Jan 5, 2026"_s},
        {"offset", u"2026-12-31T12:00:00-03:00"_s, u"Resets Dec 31, 2026"_s},
        {"yearOne", u"0001-01-01T00:00:00Z"_s, u"Lifetime"_s},
        {"yearOneAndGarbage", u"0001-garbage"_s, u"Lifetime"_s},
        {"fractionalSeconds", u"2026-01-05T12:00:00.123Z"_s, u"Reset date unavailable"_s},
        {"noOffset", u"2026-01-05T12:00:00"_s, u"Reset date unavailable"_s},
        {"dateOnly", u"2026-01-05"_s, u"Reset date unavailable"_s},
        {"thirteenthMonth", u"2026-13-05T12:00:00Z"_s, u"Reset date unavailable"_s},
        {"leadingSpace", u" 2026-01-05T12:00:00Z"_s, u"Reset date unavailable"_s},
        {"empty", u""_s, u"Reset date unavailable"_s},
    }),
    test::CaseName());

TEST(AccountPresentation, ALifetimePeriodHasNoResetDate)
{
    // The period outranks a valid reset date, but the match is case-sensitive: "Lifetime" with a
    // capital falls through to the date.
    EXPECT_EQ(resetDescription({u"free"_s, 1, 0, 1, u"free-lifetime"_s, u"2026-01-05T12:00:00Z"_s}), u"Lifetime"_s);
    EXPECT_EQ(
        resetDescription({u"free"_s, 1, 0, 1, u"Lifetime"_s, u"2026-01-05T12:00:00Z"_s}), u"Resets Jan 5, 2026"_s);
}

struct UsageCase {
    const char* name;
    std::int64_t limit;
    std::int64_t used;
    int percent;
};

class UsageBar : public ::testing::TestWithParam<UsageCase> { };

TEST_P(UsageBar, FillsByTheShareOfTheLimit)
{
    const TarnwickQuotaSnapshot quota {u"free"_s, GetParam().limit, GetParam().used, 0, {}, {}};
    EXPECT_EQ(tokenUsagePercent(quota), GetParam().percent);
}

// Shares are rounded and kept within 0 to 100: 1 of 200 is 0.5 and gives 1, 250 of 100 gives 100,
// and -3 gives 0. In the last row, used times 100 would not fit in 64 bits, so the share cannot be
// computed that way.
INSTANTIATE_TEST_SUITE_P(Quotas, UsageBar,
    ::testing::Values(UsageCase {"noLimit", 0, 0, 0}, UsageCase {"noLimitButUsed", 0, 50, 0},
        UsageCase {"negativeLimit", -5, 50, 0}, UsageCase {"halfAPercentRoundsUp", 200, 1, 1},
        UsageCase {"almostFull", 200, 199, 100}, UsageCase {"overTheLimit", 100, 250, 100},
        UsageCase {"negativeUse", 100, -3, 0},
        UsageCase {"hugeNumbers", std::int64_t {1} << 62, std::int64_t {1} << 61, 50}),
    test::CaseName());

} // namespace
} // namespace tarnwick
