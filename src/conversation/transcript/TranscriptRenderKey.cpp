#include "conversation/transcript/TranscriptRenderKey.h"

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
    key.quotaNotice = state.quotaExceededNotice;
    key.quotaActionStatus = state.quotaActionStatus;
    return key;
}

bool TranscriptRenderKey::allowsInPlaceUpdate(const TranscriptRenderKey& current) const
{
    return messageIDs == current.messageIDs && attachmentRows == current.attachmentRows
        && errorMessage == current.errorMessage && quotaNotice == current.quotaNotice
        && quotaActionStatus == current.quotaActionStatus;
}

} // namespace tarnwick
