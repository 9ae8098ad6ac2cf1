/*
 * Checks the status line of the quota card and the values it is worked out from. A table runs
 * pairs of status and action through statusMessage and compares text and colour together. The
 * plain tests then cover how a notice picks its action from the quota tier, and how notices and
 * statuses compare. The notice's action is also fed into statusMessage, which ties the two halves
 * together.
 */
#include "chat/ConversationQuotaCardCopy.h"
#include "chat/QuotaExceededNotice.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using ConversationQuotaCardCopy::Color;
using ConversationQuotaCardCopy::StatusMessage;
using ConversationQuotaCardCopy::statusMessage;

struct StatusLineCase {
    const char* name;
    QuotaActionStatus status;
    QuotaExceededAction action;
    // Empty means that no line is shown, as for the idle status with either action.
    std::optional<StatusMessage> expected;
};

class StatusLine : public ::testing::TestWithParam<StatusLineCase> { };

TEST_P(StatusLine, FollowsTheStatusAndTheAction)
{
    EXPECT_EQ(statusMessage(GetParam().status, GetParam().action), GetParam().expected);
}

// The action changes the wording only while opening. The completed and failed rows carry their own
// text, which must come back unchanged, and failed is the one row in red.
INSTANTIATE_TEST_SUITE_P(Statuses, StatusLine,
    ::testing::ValuesIn(std::vector<StatusLineCase> {
        {"idleSignUp", QuotaActionStatus::idle(), QuotaExceededAction::signUp, std::nullopt},
        {"idleUpgrade", QuotaActionStatus::idle(), QuotaExceededAction::upgrade, std::nullopt},
        {"openingSignUp", QuotaActionStatus::opening(), QuotaExceededAction::signUp,
            StatusMessage {QStringLiteral("Opening sign-up..."), Color::secondaryLabel}},
        {"openingUpgrade", QuotaActionStatus::opening(), QuotaExceededAction::upgrade,
            StatusMessage {QStringLiteral("Opening upgrade..."), Color::secondaryLabel}},
        {"completed", QuotaActionStatus::completed(QStringLiteral("Your Pro plan is active.")),
            QuotaExceededAction::upgrade,
            StatusMessage {QStringLiteral("Your Pro plan is active."), Color::secondaryLabel}},
        {"failed", QuotaActionStatus::failed(QStringLiteral("Billing is not available yet.")),
            QuotaExceededAction::signUp,
            StatusMessage {QStringLiteral("Billing is not available yet."), Color::systemRed}},
    }),
    test::CaseName());

TEST(QuotaExceededNotice, SignUpOnlyForAnAnonymousQuota)
{
    // Varies the tier and keeps the other quota values fixed, so a different action can come only
    // from the tier.
    const auto notice = [](const char* tier) {
        return QuotaExceededNotice {
            TarnwickQuotaSnapshot {QString::fromUtf8(tier), 5000, 5000, 0, QStringLiteral("2025-06"), QString()}};
    };
    EXPECT_EQ(notice("anonymous").action(), QuotaExceededAction::signUp);
    EXPECT_EQ(statusMessage(QuotaActionStatus::opening(), notice("anonymous").action())->text,
        QStringLiteral("Opening sign-up..."));
    // The capitalised "Anonymous" belongs to the upgrade group: the tier is matched with regard to
    // case.
    for (const char* tier : {"Anonymous", "free", "pro"})
        EXPECT_EQ(notice(tier).action(), QuotaExceededAction::upgrade) << tier;
    // A notice without a quota snapshot has no tier to look at and falls back to upgrade.
    EXPECT_EQ(QuotaExceededNotice {}.action(), QuotaExceededAction::upgrade);
    EXPECT_EQ(statusMessage(QuotaActionStatus::opening(), QuotaExceededNotice {}.action())->text,
        QStringLiteral("Opening upgrade..."));
    EXPECT_EQ(notice("free"), notice("free"));
    EXPECT_NE(notice("free"), QuotaExceededNotice {});
}

TEST(QuotaActionStatus, EqualWhenCaseAndTextAreEqual)
{
    EXPECT_EQ(QuotaActionStatus::idle(), QuotaActionStatus::idle());
    EXPECT_NE(QuotaActionStatus::idle(), QuotaActionStatus::opening());
    EXPECT_EQ(QuotaActionStatus::failed(QStringLiteral("a")), QuotaActionStatus::failed(QStringLiteral("a")));
    EXPECT_NE(QuotaActionStatus::failed(QStringLiteral("a")), QuotaActionStatus::failed(QStringLiteral("b")));
    // The text is the same on both sides, so the case has to take part in the comparison.
    EXPECT_NE(QuotaActionStatus::failed(QStringLiteral("a")), QuotaActionStatus::completed(QStringLiteral("a")));
}

} // namespace
} // namespace tarnwick
