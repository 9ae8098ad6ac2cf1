#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace tarnwick {

// One file or image attached to a conversation. A changed attachment is a new value.
struct ConversationAttachment {
    enum class Kind { image, file };

    QUuid id;
    Kind kind = Kind::file;
    QString filename;
    QString mimeType;
    qint64 byteCount = 0;
    std::optional<QUrl> localFileURL; // a local-file URL; absent while the bytes are not on disk
    std::optional<QImage> thumbnail;
    // True for a copy the app made and owns (deleted with the attachment); false for a file left
    // where it was saved, such as a screenshot.
    bool isManagedLocalCopy = false;

    // The size of the regular file at the URL; 0 for no URL, a missing file or anything else.
    static qint64 byteCountForLocalFileURL(const std::optional<QUrl>& url);

    // Thumbnails compare by their device-independent size only, never by pixels.
    friend bool operator==(const ConversationAttachment& lhs, const ConversationAttachment& rhs);
};

} // namespace tarnwick
