#pragma once

#include "chat/QuotaActionStatus.h"
#include "chat/QuotaExceededAction.h"

#include <QString>

#include <optional>

// The quota card's status line.
namespace tarnwick::ConversationQuotaCardCopy {

// Colour roles; the conversation interface maps them to its palette.
enum class Color { secondaryLabel, systemRed };

struct StatusMessage {
    QString text;
    Color color;

    friend bool operator==(const StatusMessage&, const StatusMessage&) = default;
};

// No line while idle.
std::optional<StatusMessage> statusMessage(const QuotaActionStatus& status, QuotaExceededAction action);

} // namespace tarnwick::ConversationQuotaCardCopy
