/*
 * Filters one message out of a conversation; the session comes by value, so the caller's own stays
 * whole.
 */
#include "chat/ConversationHistory.h"

namespace tarnwick {

ConversationSession historyBeforeQuestion(ConversationSession session, const QUuid& questionMessageID)
{
    session.messages.removeIf(
        [&questionMessageID](const ConversationMessage& message) { return message.id == questionMessageID; });
    return session;
}

} // namespace tarnwick
