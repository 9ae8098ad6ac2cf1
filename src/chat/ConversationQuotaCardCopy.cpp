/*
 * Turns the state of a quota action into its status line: fixed wording chosen by the action while
 * opening, the status's own text once completed or failed, and red for a failure alone.
 */
#include "chat/ConversationQuotaCardCopy.h"

namespace tarnwick::ConversationQuotaCardCopy {

std::optional<StatusMessage> statusMessage(const QuotaActionStatus& status, QuotaExceededAction action)
{
    switch (status.kind()) {
    case QuotaActionStatus::Case::idle:
        return std::nullopt;
    case QuotaActionStatus::Case::opening:
        return StatusMessage {action == QuotaExceededAction::signUp ? QStringLiteral("Opening sign-up...")
                                                                    : QStringLiteral("Opening upgrade..."),
            Color::secondaryLabel};
    case QuotaActionStatus::Case::completed:
        return StatusMessage {status.text(), Color::secondaryLabel};
    case QuotaActionStatus::Case::failed:
        return StatusMessage {status.text(), Color::systemRed};
    }
    // Every case above returns, so only a value outside them could get here.
    Q_UNREACHABLE();
    return std::nullopt;
}

} // namespace tarnwick::ConversationQuotaCardCopy
