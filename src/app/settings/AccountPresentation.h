#pragma once

#include "backend/TarnwickAccountStatus.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace tarnwick {

// What the account section shows for an account status; pure functions of the status.

struct AccountButtonPresentation {
    QString title;
    std::optional<QString> toolTip; // none: no tooltip
    bool enabled = false;

    bool operator==(const AccountButtonPresentation&) const = default;
};

// "Anonymous", "Free", "Pro"; any other tier capitalised word by word.
QString displayTier(const QString& tier);
// "Lifetime", "Resets Jan 5, 2026" (local date of an ISO 8601 time without fractional seconds)
// or "Reset date unavailable".
QString resetDescription(const TarnwickQuotaSnapshot& quota);
// "Used 1,234 of 100,000 tokens", numbers grouped by `locale`.
QString tokenUsageText(const TarnwickQuotaSnapshot& quota, const QLocale& locale);
// "98,766 remaining · Resets Jan 5, 2026".
QString tokenRemainingText(const TarnwickQuotaSnapshot& quota, const QLocale& locale);
// The bar's value in 0...100; 0 when the limit is below 1.
int tokenUsagePercent(const TarnwickQuotaSnapshot& quota);
// The account button for the status's account action.
AccountButtonPresentation accountButtonPresentation(const TarnwickAccountStatus& status);

} // namespace tarnwick
