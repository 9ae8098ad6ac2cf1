#pragma once

#include "chat/AssistantActivity.h"
#include "chat/QuotaActionStatus.h"
#include "chat/QuotaExceededNotice.h"
#include "model/ConversationSession.h"
#include "model/QuickAction.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>

namespace tarnwick {

// Everything one conversation surface shows. Written only by its view model, field by field.
struct ChatViewState {
    std::optional<ConversationSession> session;
    QString inputText;
    std::optional<QuickAction> selectedQuickAction;
    QString quickActionQuery;
    bool isQuickActionPickerVisible = false;
    qint64 highlightedQuickActionIndex = 0;
    bool isBusy = false; // a response or a capture is running
    bool isResponding = false; // a response is running
    // The assistant message the running response writes into; none while no response runs. Every
    // other answer is complete.
    std::optional<QUuid> respondingMessageID;
    QString statusText = QStringLiteral("Ready");
    std::optional<QString> errorMessage;
    // Shown where an error would be, in the secondary colour: worth knowing, but nothing failed.
    std::optional<QString> noticeMessage;
    // Present after an answer was refused for an exhausted quota: the surface shows the quota card.
    std::optional<QuotaExceededNotice> quotaExceededNotice;
    QuotaActionStatus quotaActionStatus = QuotaActionStatus::idle();
    // Keyed by the id of an assistant message that has no text yet.
    QHash<QUuid, AssistantActivity> assistantActivities;
};

} // namespace tarnwick
