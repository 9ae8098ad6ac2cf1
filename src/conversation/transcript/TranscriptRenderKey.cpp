/*
 * Boils a chat state down to what decides which transcript rows exist, leaving out the message
 * texts. The transcript builds a key from the new state and compares it with the key of its last
 * rebuild: equal keys mean a refresh in place, otherwise the common leading rows are kept.
 */
#include "conversation/transcript/TranscriptRenderKey.h"

#include <algorithm>

namespace tarnwick {

std::optional<ConversationAttachment> shownAttachment(
    const ConversationSession& session, const ConversationMessage& message)
{
    if (!message.attachmentID)
        return std::nullopt;
    for (const ConversationAttachment& attachment : session.attachments) {
        if (attachment.id == *message.attachmentID)
            return attachment;
    }
    return std::nullopt;
}

TranscriptRenderKey TranscriptRenderKey::of(const ChatViewState& state)
{
    TranscriptRenderKey key;
    if (state.session) {
        key.messageIDs.reserve(state.session->messages.size());
        key.attachmentRows.reserve(state.session->messages.size());
        for (const ConversationMessage& message : state.session->messages) {
            key.messageIDs.append(message.id);
            key.attachmentRows.append(shownAttachment(*state.session, message));
        }
    }
    key.errorMessage = state.errorMessage;
    key.noticeMessage = state.noticeMessage;
    key.quotaNotice = state.quotaExceededNotice;
    key.quotaActionStatus = state.quotaActionStatus;
    return key;
}

// Stops at the first difference, so a message removed at the front keeps nothing. Ids A, B, C
// against A, B, D, E give 2. Both lists of a key have one entry per message, so one index serves
// both.
qsizetype TranscriptRenderKey::keptMessageRows(const TranscriptRenderKey& current) const
{
    const qsizetype common = std::min(messageIDs.size(), current.messageIDs.size());
    qsizetype kept = 0;
    while (kept < common && messageIDs[kept] == current.messageIDs[kept]
        && attachmentRows[kept] == current.attachmentRows[kept])
        ++kept;
    return kept;
}

bool TranscriptRenderKey::allowsInPlaceUpdate(const TranscriptRenderKey& current) const
{
    // The size check catches appended messages: going from 3 to 4 keeps all 3 old rows, yet a
    // fourth must be made.
    return messageIDs.size() == current.messageIDs.size() && keptMessageRows(current) == messageIDs.size()
        && errorMessage == current.errorMessage && noticeMessage == current.noticeMessage
        && quotaNotice == current.quotaNotice && quotaActionStatus == current.quotaActionStatus;
}

} // namespace tarnwick
