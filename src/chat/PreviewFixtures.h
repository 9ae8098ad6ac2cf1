#pragma once

#include "model/ConversationMessage.h"

#include <QList>
#include <QUuid>

// Built-in sample conversations for reviewing the conversation interface without a backend.
namespace tarnwick::PreviewFixtures {

// A user greeting and an assistant greeting; made once per process.
const QList<ConversationMessage>& alignmentMessages();
// A request and an answer that uses every Markdown element the renderer supports; made once.
const QList<ConversationMessage>& markdownMessages();
// Five messages about a group-chat screenshot; the first carries `attachmentID`. New on every call.
QList<ConversationMessage> defaultMessages(const QUuid& attachmentID);

} // namespace tarnwick::PreviewFixtures
