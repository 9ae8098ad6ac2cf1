#pragma once

#include "model/ConversationAttachment.h"
#include "model/ConversationMessage.h"
#include "model/TarnwickModel.h"

#include <QList>
#include <QPointF>
#include <QUuid>

#include <optional>

namespace tarnwick {

// The in-memory record of one conversation; never saved.
struct ConversationSession {
    QUuid id;
    std::optional<QPointF> anchorPoint; // where the pointer rested after the capture that started it
    TarnwickModel model = TarnwickModel::gpt54Mini;
    QList<ConversationAttachment> attachments;
    QList<ConversationMessage> messages;

    // The attachments some message names, in the order of `attachments`, each once.
    QList<ConversationAttachment> referencedAttachments() const;
    bool hasReferencedAttachments() const;
    // Some referenced attachment has no local file yet.
    bool hasPendingAttachments() const;
    // The bytes of the referenced file attachments; images never count.
    qint64 retainedInputFileByteCount() const;
};

} // namespace tarnwick
