#include "app/settings/AccountPresentation.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

TEST(AccountPresentation, TiersAreShownCapitalisedWordByWord)
{
    const std::pair<QString, QString> cases[] = {
        {u"anonymous"_s, u"Anonymous"_s},
        {u"free"_s, u"Free"_s},
        {u"pro"_s, u"Pro"_s},
        {u"Pro"_s, u"Pro"_s},
        {u"enterprise"_s, u"Enterprise"_s},
        {u"ENTERPRISE plus"_s, u"Enterprise Plus"_s},
        {u"team-plan"_s, u"Team-plan"_s},
        {u""_s, u""_s},
    };
    for (const auto& [tier, shown] : cases)
        EXPECT_EQ(displayTier(tier), shown) << tier.toStdString();
}

TEST(AccountPresentation, OnlyInternetTimesWithoutFractionsGiveAResetDate)
{
    const std::pair<QString, QString> cases[] = {
        {u"2026-01-05T12:00:00Z"_s, u"Resets Jan 5, 2026"_s},
        {u"2026-12-31T12:00:00-03:00"_s, u"Resets Dec 31, 2026"_s},
        {u"0001-01-01T00:00:00Z"_s, u"Lifetime"_s},
        {u"0001-garbage"_s, u"Lifetime"_s},
        {u"2026-01-05T12:00:00.123Z"_s, u"Reset date unavailable"_s},
        {u"2026-01-05T12:00:00"_s, u"Reset date unavailable"_s},
        {u"2026-01-05"_s, u"Reset date unavailable"_s},
        {u"2026-13-05T12:00:00Z"_s, u"Reset date unavailable"_s},
        {u" 2026-01-05T12:00:00Z"_s, u"Reset date unavailable"_s},
        {u""_s, u"Reset date unavailable"_s},
    };
    for (const auto& [resetAt, description] : cases) {
        const TarnwickQuotaSnapshot quota {u"free"_s, 1, 0, 1, u"2026-01"_s, resetAt};
        EXPECT_EQ(resetDescription(quota), description) << resetAt.toStdString();
    }
    EXPECT_EQ(resetDescription({u"free"_s, 1, 0, 1, u"free-lifetime"_s, u"2026-01-05T12:00:00Z"_s}), u"Lifetime"_s);
    EXPECT_EQ(
        resetDescription({u"free"_s, 1, 0, 1, u"Lifetime"_s, u"2026-01-05T12:00:00Z"_s}), u"Resets Jan 5, 2026"_s);
}

TEST(AccountPresentation, TheBarFillsByTheShareOfTheLimit)
{
    const struct {
        std::int64_t limit;
        std::int64_t used;
        int percent;
    } cases[] = {
        {0, 0, 0},
        {0, 50, 0},
        {-5, 50, 0},
        {200, 1, 1},
        {200, 199, 100},
        {100, 250, 100},
        {100, -3, 0},
        {std::int64_t {1} << 62, std::int64_t {1} << 61, 50},
    };
    for (const auto& c : cases) {
        const TarnwickQuotaSnapshot quota {u"free"_s, c.limit, c.used, 0, {}, {}};
        EXPECT_EQ(tokenUsagePercent(quota), c.percent) << c.limit << " " << c.used;
    }
}

} // namespace
} // namespace tarnwick
