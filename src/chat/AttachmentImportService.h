#pragma once

#include "chat/AttachmentImportResult.h"

#include <QUuid>

#include <functional>
#include <optional>

class QMimeData;

namespace tarnwick {

// Turns dropped or pasted files and images into attachments that own a copy of their bytes in the
// conversation's folder. Synchronous; keeps no state.
class AttachmentImportService {
public:
    static constexpr qint64 maxFileBytes = 10'485'760;
    static constexpr qint64 maxConversationFileBytes = 52'428'800;
    static constexpr qint64 maxImageBytes = 52'428'800;

    // The folder of all attachment copies; no value when it cannot be had.
    using DirectoryProvider = std::function<std::optional<QString>()>;

    explicit AttachmentImportService(DirectoryProvider attachmentDirectoryProvider = &defaultAttachmentDirectory);

    // Local-file URLs win over an image. `existingInputFileBytes` are the bytes of files the
    // conversation already holds. Never fails: each refused item adds one message.
    AttachmentImportResult importAttachments(
        const QMimeData& pasteboard, const QUuid& sessionID, qint64 existingInputFileBytes) const;

    // Removes the copies of the conversation's attachments with their folder.
    void removeConversationCopies(const QUuid& sessionID) const;

    // "Tarnwick/Attachments" in the user's data folder (~/.local/share), created when missing.
    static std::optional<QString> defaultAttachmentDirectory();

private:
    AttachmentImportResult importFileURLs(
        const QList<QUrl>& urls, const QUuid& sessionID, qint64 existingInputFileBytes) const;
    std::optional<ConversationAttachment> importPastedImage(const QImage& image, const QUuid& sessionID) const;
    // The conversation's folder under the attachment folder; created when `create` is true.
    std::optional<QString> conversationFolder(const QUuid& sessionID, bool create = true) const;

    DirectoryProvider m_attachmentDirectoryProvider;
};

} // namespace tarnwick
