/*
 * Builds what transcript tests feed to the view: services whose links open nothing, messages,
 * attachments with painted thumbnails, and a state that holds them in one session. A message
 * refers to its attachment by id alone, so a test makes the attachment first, derives the message
 * from it and hands both to stateWith. The wait for answer resources comes last, once the
 * transcript has rows to search.
 */
#include "TranscriptTestSupport.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "conversation/assistant/AssistantMessageContentView.h"

#include <QCoreApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tarnwick::test {

ConversationTranscriptView::Services transcriptServices(std::shared_ptr<FileOpening> files)
{
    // The folder is resolved from the directory of the test binary, so the tests do not depend on
    // the working directory they are started in.
    MarkdownServices markdown
        = MarkdownServices::make(QDir(QCoreApplication::applicationDirPath()).filePath(u"../share/tarnwick"_s),
            ImagePolicy {}, std::chrono::seconds(25));
    // Reports the link as opened without handing it to the desktop, so a click in a test starts no
    // browser.
    markdown.openURL = [](const QUrl&) { return true; };
    // A test that wants to look at the opened files passes its own opener and keeps a reference to
    // it; with null, each call gets a fresh recorder.
    return ConversationTranscriptView::Services {
        .markdown = std::move(markdown),
        .files = files ? std::move(files) : std::make_shared<RecordingFileOpener>(),
        .reducesMotion = [] { return true; },
    };
}

ConversationMessage userMessage(const QString& text)
{
    return ConversationMessage {QUuid::createUuid(), ConversationRole::user, text, std::nullopt, std::nullopt};
}

ConversationMessage assistantMessage(const QString& text)
{
    return ConversationMessage {QUuid::createUuid(), ConversationRole::assistant, text, std::nullopt, std::nullopt};
}

ConversationMessage attachmentMessage(const ConversationAttachment& attachment)
{
    return ConversationMessage {QUuid::createUuid(), ConversationRole::user, QString(), std::nullopt, attachment.id};
}

QImage samplePicture(QSize size)
{
    // A new QImage has uninitialised pixels. The gradient fill below covers the whole rectangle,
    // so none of them shows.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x2d, 0x6c, 0xdf));
    gradient.setColorAt(0.5, QColor(0x8f, 0x4f, 0xd8));
    gradient.setColorAt(1, QColor(0xf2, 0x9b, 0x38));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    // The frame is inset by an eighth on each side: 160 by 80 gives insets of 20 and 10. The
    // division is on integers, so a side under 8 pixels gets no inset.
    painter.drawRect(image.rect().adjusted(size.width() / 8, size.height() / 8, -size.width() / 8, -size.height() / 8));
    return image;
}

ConversationAttachment imageAttachment(std::optional<QSize> thumbnailSize, std::optional<QUrl> file)
{
    ConversationAttachment attachment;
    attachment.id = QUuid::createUuid();
    attachment.kind = ConversationAttachment::Kind::image;
    attachment.filename = u"Tarnwick Screenshot.png"_s;
    attachment.mimeType = u"image/png"_s;
    attachment.byteCount = 48'213;
    attachment.localFileURL = std::move(file);
    // Without a size the thumbnail is left as the attachment's default, which lets a test show an
    // image that has none.
    if (thumbnailSize)
        attachment.thumbnail = samplePicture(*thumbnailSize);
    return attachment;
}

ConversationAttachment fileAttachment(
    const QString& filename, const QString& mimeType, qint64 byteCount, std::optional<QUrl> file)
{
    ConversationAttachment attachment;
    attachment.id = QUuid::createUuid();
    attachment.kind = ConversationAttachment::Kind::file;
    attachment.filename = filename;
    attachment.mimeType = mimeType;
    attachment.byteCount = byteCount;
    attachment.localFileURL = std::move(file);
    attachment.isManagedLocalCopy = true;
    return attachment;
}

ChatViewState stateWith(QList<ConversationMessage> messages, QList<ConversationAttachment> attachments)
{
    ChatViewState state;
    ConversationSession session;
    session.id = QUuid::createUuid();
    session.messages = std::move(messages);
    session.attachments = std::move(attachments);
    state.session = std::move(session);
    return state;
}

// The rows are searched anew on each poll, so views that appear during the wait are included. A
// transcript without markdown views counts as arrived at once.
bool waitForAnswerResources(ConversationTranscriptView& transcript)
{
    const bool arrived = QTest::qWaitFor(
        [&transcript] {
            for (const QWidget* row : transcript.rows()) {
                for (const auto* view : row->findChildren<AssistantMarkdownContentView*>()) {
                    if (view->awaitsResources())
                        return false;
                }
            }
            return true;
        },
        10'000);
    // Handles what the last arrivals queued and then lays the list out, so that sizes read by the
    // caller take the resources in. This also happens after a timeout.
    QCoreApplication::processEvents();
    transcript.layoutMessageList();
    return arrived;
}

} // namespace tarnwick::test
