#pragma once

#include "model/ConversationSession.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tarnwick::test {

// Builds conversations whose attachments are real files in a temporary folder.
class ConversationFixture {
public:
    // An attachment whose file holds `content` (no file at all when `content` is null).
    ConversationAttachment attachment(ConversationAttachment::Kind kind, const QString& filename,
        const QString& mimeType, const QByteArray& content, const QUuid& id = QUuid::createUuid());

    static ConversationMessage message(ConversationRole role, const QString& text);
    static ConversationMessage attachmentMessage(const ConversationAttachment& attachment, const QString& text = {});

    // A path inside the temporary folder.
    QString path(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
};

} // namespace tarnwick::test
