/*
 * Checks, without any network, how an account status is decoded from JSON and which account action
 * follows from it. The decoding tests use a complete body, one without its optional parts, and a
 * table of bodies that must be refused. The action tests fill a status by hand instead of decoding
 * one, so a decoding mistake cannot disturb their result. They show that the choice rests on the
 * presence of a user, the quota's tier, the customer id and the billing flag.
 */
#include "backend/TarnwickAccountAction.h"
#include "support/CaseName.h"
#include "support/StrictJSON.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tarnwick {
namespace {

using test::PrintTo;

// Text that is not JSON already fails in parse, before fromJSON runs. Bodies meant to test the
// decoder's own errors therefore have to be well-formed JSON.
TarnwickAccountStatus decoded(const char* text)
{
    return TarnwickAccountStatus::fromJSON(nlohmann::json::parse(text));
}

// Each object and the top level carry one key the decoder does not know. The limit and the used
// amount exceed 32 bits, so a narrowing conversion would break the comparison.
TEST(TarnwickAccountStatus, DecodesEveryFieldAndIgnoresUnknownKeys)
{
    const auto status = decoded(R"({
        "quota": {"tier": "pro", "limit": 5000000000, "used": 4294967296, "remaining": 705032704,
                  "period_key": "2025-06", "reset_at": "2025-07-01T00:00:00Z", "extra": 1},
        "user": {"id": "u1", "email": "a@b.c", "tier": "pro", "stripe_customer_id": "cus_1", "name": "x"},
        "device": {"id": "d1", "platform": "linux"},
        "stripe_enabled": true,
        "unknown": [1, 2]
    })");
    // The values are given by position, so this list has to follow the order in which the fields
    // are declared. Swapping two fields of the same type would still compile.
    const TarnwickAccountStatus expected {
        {QStringLiteral("pro"), 5000000000, 4294967296, 705032704, QStringLiteral("2025-06"),
            QStringLiteral("2025-07-01T00:00:00Z")},
        TarnwickUserSummary {
            QStringLiteral("u1"), QStringLiteral("a@b.c"), QStringLiteral("pro"), QStringLiteral("cus_1")},
        TarnwickDeviceSummary {QStringLiteral("d1")},
        true,
    };
    EXPECT_EQ(status, expected);
}

// The user is null and the device is missing; both have to end up as no value.
TEST(TarnwickAccountStatus, UserAndDeviceMayBeAbsentOrNull)
{
    const auto status = decoded(R"({"quota": {"tier": "anonymous", "limit": 1, "used": 0, "remaining": 1,
        "period_key": "p", "reset_at": "r"}, "user": null, "stripe_enabled": false})");
    EXPECT_EQ(status.user, std::nullopt);
    EXPECT_EQ(status.device, std::nullopt);
    EXPECT_FALSE(status.stripeEnabled);
}

struct RejectedBody {
    const char* name;
    const char* json;
};

class TarnwickAccountStatusRejects : public ::testing::TestWithParam<RejectedBody> { };

// Each body has a single defect. Values are not converted, so the limit "1" and the flag "yes" are
// refused as text. The user may be left out altogether, but a user object without its id is an
// error and is not treated as no user.
TEST_P(TarnwickAccountStatusRejects, Incomplete)
{
    EXPECT_THROW(decoded(GetParam().json), json::DecodingError);
}

INSTANTIATE_TEST_SUITE_P(Bodies, TarnwickAccountStatusRejects,
    ::testing::Values(RejectedBody {"noQuota", R"({"stripe_enabled": true})"},
        RejectedBody {"noBillingFlag",
            R"({"quota": {"tier": "free", "limit": 1, "used": 0, "remaining": 1, "period_key": "p", "reset_at": "r"}})"},
        RejectedBody {"quotaWithoutResetTime",
            R"({"quota": {"tier": "free", "limit": 1, "used": 0, "remaining": 1, "period_key": "p"}, "stripe_enabled": true})"},
        RejectedBody {"limitAsText",
            R"({"quota": {"tier": "free", "limit": "1", "used": 0, "remaining": 1, "period_key": "p", "reset_at": "r"},
            "stripe_enabled": true})"},
        RejectedBody {"nullQuota", R"({"quota": null, "stripe_enabled": true})"},
        RejectedBody {"userWithoutIdentifier",
            R"({"quota": {"tier": "free", "limit": 1, "used": 0, "remaining": 1, "period_key": "p", "reset_at": "r"},
            "user": {"tier": "free"}, "stripe_enabled": true})"},
        RejectedBody {"billingFlagAsText",
            R"({"quota": {"tier": "free", "limit": 1, "used": 0, "remaining": 1, "period_key": "p", "reset_at": "r"},
            "stripe_enabled": "yes"})"}),
    test::CaseName());

// userTier without a value means that there is no user at all. A customerID without a value
// differs from an empty one, and the table has a row for each.
struct ActionCase {
    const char* name;
    std::optional<const char*> userTier;
    std::optional<const char*> customerID;
    const char* quotaTier;
    bool stripeEnabled;
    TarnwickAccountAction expected;
};

class TarnwickAccountActionTest : public ::testing::TestWithParam<ActionCase> { };

TEST_P(TarnwickAccountActionTest, Chooses)
{
    const ActionCase& row = GetParam();
    TarnwickAccountStatus status;
    status.quota.tier = QString::fromUtf8(row.quotaTier);
    status.stripeEnabled = row.stripeEnabled;
    // The customer id is read only here, because it belongs to the user: a row without a user tier
    // cannot have one.
    if (row.userTier) {
        status.user = TarnwickUserSummary {QStringLiteral("u"), std::nullopt, QString::fromUtf8(*row.userTier),
            row.customerID ? std::optional(QString::fromUtf8(*row.customerID)) : std::nullopt};
    }
    EXPECT_EQ(accountAction(status), row.expected);
}

using Action = TarnwickAccountAction;
// No user means sign-in, even with a "pro" quota. After that the quota's tier decides: "free"
// gives upgrade, even for a user whose own tier is "pro" or with billing off. "pro" gives manage
// only with a non-empty customer id and billing on, and none otherwise. Other spellings and other
// tiers give none.
INSTANTIATE_TEST_SUITE_P(Statuses, TarnwickAccountActionTest,
    ::testing::Values(ActionCase {"noUserPro", std::nullopt, std::nullopt, "pro", true, Action::signIn},
        ActionCase {"noUserFree", std::nullopt, std::nullopt, "free", true, Action::signIn},
        ActionCase {"anonymous", "anonymous", std::nullopt, "anonymous", true, Action::signIn},
        ActionCase {"freeWithoutBilling", "free", std::nullopt, "free", false, Action::upgrade},
        ActionCase {"freeQuotaProUser", "pro", "cus_1", "free", true, Action::upgrade},
        ActionCase {"proManaged", "pro", "cus_1", "pro", true, Action::manage},
        ActionCase {"proEmptyCustomer", "pro", "", "pro", true, Action::none},
        ActionCase {"proNoCustomer", "pro", std::nullopt, "pro", true, Action::none},
        ActionCase {"proWithoutBilling", "pro", "cus_1", "pro", false, Action::none},
        ActionCase {"capitalFree", "free", std::nullopt, "Free", true, Action::none},
        ActionCase {"capitalAnonymous", "free", std::nullopt, "Anonymous", true, Action::none},
        ActionCase {"capitalPro", "pro", "cus_1", "PRO", true, Action::none},
        ActionCase {"otherTier", "team", "cus_1", "team", true, Action::none}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace tarnwick
