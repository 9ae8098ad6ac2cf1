/*
 * Turns an account status and its quota into the texts, bar value and button state of the account
 * section. The remaining-tokens text includes the reset description, and the button follows from
 * accountAction(). Numbers use the caller's locale, while the wording and the reset date are in
 * English.
 */
#include "app/settings/AccountPresentation.h"

#include "backend/TarnwickAccountAction.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tarnwick {

QString displayTier(const QString& tier)
{
    // These comparisons are case-sensitive; "PRO" misses them but still comes out as "Pro" through
    // the loop below.
    if (tier == u"anonymous")
        return QStringLiteral("Anonymous");
    if (tier == u"free")
        return QStringLiteral("Free");
    if (tier == u"pro")
        return QStringLiteral("Pro");
    // Words are separated by white space; each starts upper case and continues lower case.
    QString shown;
    bool startOfWord = true;
    for (const QChar c : tier) {
        shown += startOfWord ? c.toUpper() : c.toLower();
        // Only white space starts a word: "team PLUS" becomes "Team Plus", but "pro-plus" becomes
        // "Pro-plus".
        startOfWord = c.isSpace();
    }
    return shown;
}

QString resetDescription(const TarnwickQuotaSnapshot& quota)
{
    // Tested before parsing, because "0001-01-01T00:00:00Z" matches the pattern below and would be
    // shown as a real date.
    if (quota.periodKey.contains(u"lifetime") || quota.resetAt.startsWith(u"0001-"))
        return QStringLiteral("Lifetime");
    // Internet date and time with a zone and without fractional seconds; Qt's parser alone would
    // also take fractions and times without a zone.
    static const QRegularExpression internetDateTime(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));
    if (internetDateTime.match(quota.resetAt).hasMatch()) {
        const QDateTime reset = QDateTime::fromString(quota.resetAt, Qt::ISODate);
        // The pattern checks only digits and separators: "2026-02-30T00:00:00Z" matches but is no
        // date, and falls through to the last return.
        if (reset.isValid()) {
            // The conversion to local time can move the day: "2026-01-05T02:00:00Z" is shown as
            // Jan 4 in a zone five hours behind UTC.
            return QStringLiteral("Resets ")
                + QLocale(QLocale::English, QLocale::UnitedStates)
                      .toString(reset.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
        }
    }
    return QStringLiteral("Reset date unavailable");
}

QString tokenUsageText(const TarnwickQuotaSnapshot& quota, const QLocale& locale)
{
    return QStringLiteral("Used %1 of %2 tokens").arg(locale.toString(quota.used), locale.toString(quota.limit));
}

QString tokenRemainingText(const TarnwickQuotaSnapshot& quota, const QLocale& locale)
{
    return QStringLiteral("%1 remaining · %2").arg(locale.toString(quota.remaining), resetDescription(quota));
}

int tokenUsagePercent(const TarnwickQuotaSnapshot& quota)
{
    // Also keeps the division below from dividing by zero.
    if (quota.limit < 1)
        return 0;
    const double percent = static_cast<double>(quota.used) / static_cast<double>(quota.limit) * 100.0;
    // Clamped before rounding, so the result stays within the bar's range: 150 of 100 gives 100.
    // 1,234 of 100,000 is 1.234 and gives 1, and 99.5 already rounds up to 100.
    return static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0)));
}

AccountButtonPresentation accountButtonPresentation(const TarnwickAccountStatus& status)
{
    switch (accountAction(status)) {
    case TarnwickAccountAction::signIn:
        return {QStringLiteral("Sign in"), QStringLiteral("Sign in with Google for more monthly tokens."), true};
    case TarnwickAccountAction::upgrade:
        // Without billing the button keeps its title but is disabled, and the tooltip gives the
        // reason.
        return {QStringLiteral("Upgrade"),
            status.stripeEnabled ? QStringLiteral("Upgrade to Pro for more monthly tokens.")
                                 : QStringLiteral("Billing is not available yet."),
            status.stripeEnabled};
    case TarnwickAccountAction::manage:
        return {QStringLiteral("Manage"), QStringLiteral("Manage or cancel your Pro subscription."), true};
    case TarnwickAccountAction::none:
        break;
    }
    // Reached when the account has no action to offer: the button is a disabled label for the
    // current plan.
    return {
        status.quota.tier == u"pro" ? QStringLiteral("Pro active") : QStringLiteral("Current"), std::nullopt, false};
}

} // namespace tarnwick
