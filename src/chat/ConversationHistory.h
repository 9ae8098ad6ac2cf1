#pragma once

#include "model/ConversationSession.h"

namespace tarnwick {

// The conversation sent before a question: the session without the user turn being answered,
// found by its identity, so messages added after that turn (an attachment imported while the
// answer waits) stay in the history and the turn itself is not sent twice.
ConversationSession historyBeforeQuestion(ConversationSession session, const QUuid& questionMessageID);

} // namespace tarnwick
