#include "chat/ConversationQuotaCardCopy.h"
#include "chat/QuotaExceededNotice.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using ConversationQuotaCardCopy::Color;
using ConversationQuotaCardCopy::StatusMessage;
using ConversationQuotaCardCopy::statusMessage;

TEST(ConversationQuotaCardCopy, StatusLineFollowsTheStatusAndTheAction)
{
    struct Case {
        QuotaActionStatus status;
        QuotaExceededAction action;
        std::optional<StatusMessage> expected;
    };
    const Case cases[] = {
        {QuotaActionStatus::idle(), QuotaExceededAction::signUp, std::nullopt},
        {QuotaActionStatus::idle(), QuotaExceededAction::upgrade, std::nullopt},
        {QuotaActionStatus::opening(), QuotaExceededAction::signUp,
            StatusMessage {QStringLiteral("Opening sign-up..."), Color::secondaryLabel}},
        {QuotaActionStatus::opening(), QuotaExceededAction::upgrade,
            StatusMessage {QStringLiteral("Opening upgrade..."), Color::secondaryLabel}},
        {QuotaActionStatus::completed(QStringLiteral("Your Pro plan is active.")), QuotaExceededAction::upgrade,
            StatusMessage {QStringLiteral("Your Pro plan is active."), Color::secondaryLabel}},
        {QuotaActionStatus::failed(QStringLiteral("Billing is not available yet.")), QuotaExceededAction::signUp,
            StatusMessage {QStringLiteral("Billing is not available yet."), Color::systemRed}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusMessage(c.status, c.action), c.expected) << static_cast<int>(c.status.kind());
}

TEST(QuotaExceededNotice, SignUpOnlyForAnAnonymousQuota)
{
    const auto notice = [](const char* tier) {
        return QuotaExceededNotice {
            TarnwickQuotaSnapshot {QString::fromUtf8(tier), 5000, 5000, 0, QStringLiteral("2025-06"), QString()}};
    };
    EXPECT_EQ(notice("anonymous").action(), QuotaExceededAction::signUp);
    EXPECT_EQ(statusMessage(QuotaActionStatus::opening(), notice("anonymous").action())->text,
        QStringLiteral("Opening sign-up..."));
    for (const char* tier : {"Anonymous", "free", "pro"})
        EXPECT_EQ(notice(tier).action(), QuotaExceededAction::upgrade) << tier;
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
    EXPECT_NE(QuotaActionStatus::failed(QStringLiteral("a")), QuotaActionStatus::completed(QStringLiteral("a")));
}

} // namespace
} // namespace tarnwick
