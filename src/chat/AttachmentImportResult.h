#pragma once

#include "model/ConversationAttachment.h"

#include <QList>
#include <QStringList>

namespace tarnwick {

// The outcome of one drop or paste.
struct AttachmentImportResult {
    bool handled = false; // false only when there were neither file URLs nor an image
    QList<ConversationAttachment> attachments; // in pasteboard order
    QStringList errorMessages; // one per refused item, in pasteboard order
};

} // namespace tarnwick
