/*
 * Measures an attachment's file on disk and compares attachments field by field, with thumbnails
 * reduced to their size.
 */
#include "model/ConversationAttachment.h"

#include <QFileInfo>

namespace tarnwick {

qint64 ConversationAttachment::byteCountForLocalFileURL(const std::optional<QUrl>& url)
{
    if (!url || !url->isLocalFile())
        return 0;
    const QFileInfo info(url->toLocalFile());
    return info.isFile() ? info.size() : 0;
}

bool operator==(const ConversationAttachment& lhs, const ConversationAttachment& rhs)
{
    // An absent thumbnail is nullopt and so differs from any present one. A 200x100 image at pixel
    // ratio 2 equals a 100x50 one at ratio 1.
    const auto thumbnailSize = [](const ConversationAttachment& attachment) -> std::optional<QSizeF> {
        if (!attachment.thumbnail)
            return std::nullopt;
        return attachment.thumbnail->deviceIndependentSize();
    };
    return lhs.id == rhs.id && lhs.kind == rhs.kind && lhs.filename == rhs.filename && lhs.mimeType == rhs.mimeType
        && lhs.byteCount == rhs.byteCount && lhs.localFileURL == rhs.localFileURL
        && lhs.isManagedLocalCopy == rhs.isManagedLocalCopy && thumbnailSize(lhs) == thumbnailSize(rhs);
}

} // namespace tarnwick
