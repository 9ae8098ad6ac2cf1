/*
 * Builds attachments and messages for tests. Content goes into a file in the temporary folder, and
 * a message refers to its attachment by id alone, so a session needs both.
 */
#include "ConversationFixture.h"

#include <QFile>

#include <stdexcept>

namespace tarnwick::test {

ConversationAttachment ConversationFixture::attachment(ConversationAttachment::Kind kind, const QString& filename,
    const QString& mimeType, const QByteArray& content, const QUuid& id)
{
    ConversationAttachment result;
    result.id = id;
    result.kind = kind;
    result.filename = filename;
    result.mimeType = mimeType;
    result.byteCount = content.size();
    // Null and empty differ: QByteArray() leaves localFileURL unset, QByteArray("") still creates
    // a file of zero bytes.
    if (content.isNull())
        return result;
    // The id in front keeps two attachments with the same filename apart.
    const QString file = path(id.toString(QUuid::WithoutBraces) + u'-' + filename);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        throw std::runtime_error("cannot write an attachment file");
    result.localFileURL = QUrl::fromLocalFile(file);
    return result;
}

ConversationMessage ConversationFixture::message(ConversationRole role, const QString& text)
{
    return {QUuid::createUuid(), role, text, std::nullopt, std::nullopt};
}

ConversationMessage ConversationFixture::attachmentMessage(
    const ConversationAttachment& attachment, const QString& text)
{
    return {QUuid::createUuid(), ConversationRole::user, text, std::nullopt, attachment.id};
}

} // namespace tarnwick::test
