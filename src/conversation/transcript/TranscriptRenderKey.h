#pragma once

#include "chat/ChatViewState.h"

#include <QList>
#include <QUuid>

#include <optional>

namespace tarnwick {

// What the rows of a full rebuild were made from, beyond the message texts: the order of the
// messages, the attachment each attachment row shows, and the inputs of the trailing row.
struct TranscriptRenderKey {
    QList<QUuid> messageIDs;
    // Per message: the attachment its row shows (the first of the conversation's attachments with
    // the message's attachment id), or none for a text row.
    QList<std::optional<ConversationAttachment>> attachmentRows;
    std::optional<QString> errorMessage;
    std::optional<QString> noticeMessage;
    std::optional<QuotaExceededNotice> quotaNotice;
    QuotaActionStatus quotaActionStatus = QuotaActionStatus::idle();

    static TranscriptRenderKey of(const ChatViewState& state);

    // How many leading message rows made from this key can stay for `current`: those of the same
    // messages in the same places, showing the same attachments (id, file, thumbnail and the rest).
    qsizetype keptMessageRows(const TranscriptRenderKey& current) const;
    // The rows made from this key can be refreshed in place for `current`: every message row
    // stays, and the error, notice and status are the same.
    bool allowsInPlaceUpdate(const TranscriptRenderKey& current) const;
};

// The attachment a message's row shows, if any.
std::optional<ConversationAttachment> shownAttachment(
    const ConversationSession& session, const ConversationMessage& message);

} // namespace tarnwick
