/*
 * Checks what a conversation session derives from its attachments and messages, and how a single
 * attachment measures its file and compares with another. A message holds only the id of an
 * attachment, so the session has to match ids to tell which attachments are in use; its list of
 * references, its pending state and its byte count all rest on that match. Small helpers build the
 * values, each with a fresh id. The raw strings of the roles are checked at the end.
 */
#include "model/ConversationSession.h"

#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using Kind = ConversationAttachment::Kind;

// Leaves the thumbnail unset and marks the file as a managed copy. The equality test below changes
// these defaults one at a time, so a new default must still differ from the value set there.
ConversationAttachment attachment(Kind kind, qint64 byteCount, std::optional<QUrl> url = QUrl(u"file:///tmp/a"_s))
{
    return {QUuid::createUuid(), kind, u"name"_s, u"text/plain"_s, byteCount, std::move(url), std::nullopt, true};
}

// Carries only the id, so later changes to the attachment don't reach the message, and the link
// holds as long as the id stays the same.
ConversationMessage messageFor(const ConversationAttachment& attached)
{
    return {QUuid::createUuid(), ConversationRole::user, QString(), std::nullopt, attached.id};
}

ConversationMessage textMessage(ConversationRole role, const QString& text)
{
    return {QUuid::createUuid(), role, text, std::nullopt, std::nullopt};
}

// Reduces attachments to their ids, which are unique here, so a comparison shows order and repeats
// and nothing else.
QList<QUuid> ids(const QList<ConversationAttachment>& attachments)
{
    QList<QUuid> result;
    for (const ConversationAttachment& item : attachments)
        result.append(item.id);
    return result;
}

// The session does own a file of 10 bytes, yet with no message naming it the retained count stays
// 0.
TEST(ConversationSession, WithoutAttachmentMessagesNothingIsReferenced)
{
    const ConversationAttachment unreferenced = attachment(Kind::file, 10);
    const ConversationSession session {QUuid::createUuid(), std::nullopt, TarnwickModel::gpt54Mini, {unreferenced},
        {textMessage(ConversationRole::user, u"hi"_s), textMessage(ConversationRole::assistant, u"hello"_s)}};
    EXPECT_TRUE(session.referencedAttachments().isEmpty());
    EXPECT_FALSE(session.hasReferencedAttachments());
    EXPECT_FALSE(session.hasPendingAttachments());
    EXPECT_EQ(session.retainedInputFileByteCount(), 0);
}

TEST(ConversationSession, ReferencedAttachmentsKeepTheirOrderAndAppearOnce)
{
    const ConversationAttachment first = attachment(Kind::image, 1000);
    const ConversationAttachment unnamed = attachment(Kind::file, 50);
    const ConversationAttachment second = attachment(Kind::file, 3);
    // The messages name second, first, second. The result must follow the session's own list,
    // first before second, and drop the repeat.
    ConversationSession session {QUuid::createUuid(), QPointF(10, 20), TarnwickModel::gpt55, {first, unnamed, second},
        {messageFor(second), messageFor(first), messageFor(second)}};
    session.messages.append({QUuid::createUuid(), ConversationRole::user, QString(), std::nullopt,
        QUuid::createUuid()}); // names no attachment of the session

    EXPECT_EQ(ids(session.referencedAttachments()), (QList<QUuid> {first.id, second.id}));
    EXPECT_TRUE(session.hasReferencedAttachments());
    // Only the 3 bytes of second count, and once, though two messages name it: first is an image,
    // and no message names the 50-byte file.
    EXPECT_EQ(session.retainedInputFileByteCount(), 3) << "images and unreferenced files never count";
}

TEST(ConversationSession, PendingWhileAReferencedAttachmentHasNoFile)
{
    ConversationAttachment pending = attachment(Kind::image, 0, std::nullopt);
    ConversationSession session {
        QUuid::createUuid(), std::nullopt, TarnwickModel::gpt54Mini, {pending}, {messageFor(pending)}};
    EXPECT_TRUE(session.hasPendingAttachments());

    // The session holds its own copy, so the changed attachment has to be put back. Its id is
    // unchanged and the message still finds it.
    pending.localFileURL = QUrl::fromLocalFile(u"/tmp/shot.png"_s);
    session.attachments = {pending};
    EXPECT_FALSE(session.hasPendingAttachments());

    session.attachments.append(attachment(Kind::file, 1, std::nullopt));
    EXPECT_FALSE(session.hasPendingAttachments()) << "an unreferenced attachment is never pending";
}

TEST(ConversationAttachment, ByteCountOfALocalFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"three"_s);
    test::writeFile(file, "abc");
    const QString empty = dir.filePath(u"empty"_s);
    test::writeFile(empty, {});
    // A FIFO exists on disk but has no content of a fixed size, so it must count as 0 like a
    // directory, a missing file or a remote URL.
    const QString fifo = dir.filePath(u"fifo"_s);
    test::makeFifo(fifo);

    EXPECT_EQ(ConversationAttachment::byteCountForLocalFileURL(QUrl::fromLocalFile(file)), 3);
    EXPECT_EQ(ConversationAttachment::byteCountForLocalFileURL(QUrl::fromLocalFile(empty)), 0);
    EXPECT_EQ(ConversationAttachment::byteCountForLocalFileURL(std::nullopt), 0);
    EXPECT_EQ(ConversationAttachment::byteCountForLocalFileURL(QUrl::fromLocalFile(dir.filePath(u"missing"_s))), 0);
    EXPECT_EQ(ConversationAttachment::byteCountForLocalFileURL(QUrl::fromLocalFile(fifo)), 0);
    EXPECT_EQ(ConversationAttachment::byteCountForLocalFileURL(QUrl::fromLocalFile(dir.path())), 0);
    EXPECT_EQ(ConversationAttachment::byteCountForLocalFileURL(QUrl(u"https://example.com/file"_s)), 0);
}

// The size is in real pixels. A ratio of 2 makes an 80 x 60 image count as 40 x 30
// device-independent pixels.
QImage filledImage(QSize size, Qt::GlobalColor color, qreal devicePixelRatio = 1)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

// Two attachments whose thumbnails differ only in their pixels are equal, so equality can't tell
// that a picture was replaced by another of the same size.
TEST(ConversationAttachment, EqualityComparesThumbnailsBySizeOnly)
{
    ConversationAttachment base = attachment(Kind::image, 42);
    base.thumbnail = filledImage({40, 30}, Qt::red);

    ConversationAttachment otherPixels = base;
    otherPixels.thumbnail = filledImage({40, 30}, Qt::blue);
    EXPECT_EQ(base, otherPixels);

    ConversationAttachment sameSizeInPoints = base;
    sameSizeInPoints.thumbnail = filledImage({80, 60}, Qt::red, 2);
    EXPECT_EQ(base, sameSizeInPoints) << "sizes compare in device-independent pixels";

    // Each call starts from a new copy of base, so exactly one field differs and a failure points
    // to the field that the comparison ignores. A field added to the comparison needs its own line
    // below.
    const auto differs = [&base](const char* what, const std::function<void(ConversationAttachment&)>& change) {
        ConversationAttachment changed = base;
        change(changed);
        EXPECT_FALSE(base == changed) << what;
    };
    differs("no thumbnail", [](auto& a) { a.thumbnail.reset(); });
    differs("thumbnail size", [](auto& a) { a.thumbnail = filledImage({41, 30}, Qt::red); });
    differs("id", [](auto& a) { a.id = QUuid::createUuid(); });
    differs("kind", [](auto& a) { a.kind = Kind::file; });
    differs("file name", [](auto& a) { a.filename = u"other"_s; });
    differs("MIME type", [](auto& a) { a.mimeType = u"image/png"_s; });
    differs("byte count", [](auto& a) { a.byteCount = 43; });
    differs("no local file", [](auto& a) { a.localFileURL.reset(); });
    differs("local file", [](auto& a) { a.localFileURL = QUrl(u"file:///tmp/b"_s); });
    differs("managed copy", [](auto& a) { a.isManagedLocalCopy = false; });
}

// The raw strings must match exactly: "User" with a capital gives no role, and neither does an
// empty string.
TEST(ConversationRole, RawValues)
{
    EXPECT_EQ(rawValue(ConversationRole::user), u"user"_s);
    EXPECT_EQ(rawValue(ConversationRole::assistant), u"assistant"_s);
    EXPECT_EQ(fromRawValue<ConversationRole>(u"assistant"), ConversationRole::assistant);
    EXPECT_EQ(fromRawValue<ConversationRole>(u"User"), std::nullopt);
    EXPECT_EQ(fromRawValue<ConversationRole>(u""), std::nullopt);
}

} // namespace
} // namespace tarnwick
