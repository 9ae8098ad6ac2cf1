/*
 * Answers questions about a session's attachments by first reducing them to those that some
 * message names; the other three methods build on that list, which is computed anew on each call.
 */
#include "model/ConversationSession.h"

#include <QSet>

#include <algorithm>

namespace tarnwick {

QList<ConversationAttachment> ConversationSession::referencedAttachments() const
{
    // An ID named by several messages is held once, and one that matches no attachment has no
    // effect.
    QSet<QUuid> referenced;
    for (const ConversationMessage& message : messages) {
        if (message.attachmentID)
            referenced.insert(*message.attachmentID);
    }
    QList<ConversationAttachment> result;
    std::copy_if(attachments.cbegin(), attachments.cend(), std::back_inserter(result),
        [&referenced](const ConversationAttachment& attachment) { return referenced.contains(attachment.id); });
    return result;
}

bool ConversationSession::hasReferencedAttachments() const
{
    return !referencedAttachments().isEmpty();
}

bool ConversationSession::hasPendingAttachments() const
{
    // The list is returned by value, so it is kept in a variable: begin and end must come from the
    // same list.
    const QList<ConversationAttachment> referenced = referencedAttachments();
    return std::any_of(referenced.cbegin(), referenced.cend(),
        [](const ConversationAttachment& attachment) { return !attachment.localFileURL; });
}

qint64 ConversationSession::retainedInputFileByteCount() const
{
    qint64 total = 0;
    const QList<ConversationAttachment> referenced = referencedAttachments();
    for (const ConversationAttachment& attachment : referenced) {
        if (attachment.kind == ConversationAttachment::Kind::file)
            total += attachment.byteCount;
    }
    return total;
}

} // namespace tarnwick
