#pragma once

#include "model/ConversationRole.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace tarnwick {

// One entry of the transcript: an attachment message (user, empty text, attachmentID set), a user
// turn, or an answer that grows while it streams.
struct ConversationMessage {
    QUuid id;
    ConversationRole role = ConversationRole::user;
    QString text;
    std::optional<QString> modelText; // sent to the model in place of `text` (a quick action's prompt)
    std::optional<QUuid> attachmentID;
};

} // namespace tarnwick
