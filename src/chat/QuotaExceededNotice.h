#pragma once

#include "backend/TarnwickAccountStatus.h"
#include "chat/QuotaExceededAction.h"

#include <optional>

namespace tarnwick {

// Shown as the quota card after an answer was refused because the token quota is used up.
struct QuotaExceededNotice {
    // What the backend sent with the refusal, if anything.
    std::optional<TarnwickQuotaSnapshot> quota;

    // Sign-up for an anonymous device (tier exactly "anonymous"), else an upgrade.
    QuotaExceededAction action() const;

    friend bool operator==(const QuotaExceededNotice&, const QuotaExceededNotice&) = default;
};

} // namespace tarnwick
