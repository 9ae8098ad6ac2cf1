#pragma once

#include "chat/ChatViewState.h"
#include "conversation/attachments/RecordingFileOpener.h"
#include "conversation/transcript/ConversationTranscriptView.h"
#include "markdown/rendering/MarkdownServices.h"
#include "platform/desktop/FileOpening.h"

#include <QImage>
#include <QList>
#include <QUrl>

#include <memory>

namespace tarnwick::test {

// Services over the bundles of this build; the dots stay still, files are only recorded.
ConversationTranscriptView::Services transcriptServices(std::shared_ptr<FileOpening> files = nullptr);

ConversationMessage userMessage(const QString& text);
ConversationMessage assistantMessage(const QString& text);
// An attachment message (user, empty text) naming `attachment`.
ConversationMessage attachmentMessage(const ConversationAttachment& attachment);
ConversationAttachment imageAttachment(std::optional<QSize> thumbnailSize, std::optional<QUrl> file = std::nullopt);
ConversationAttachment fileAttachment(
    const QString& filename, const QString& mimeType, qint64 byteCount, std::optional<QUrl> file = std::nullopt);
// A colourful picture, so a thumbnail shows something.
QImage samplePicture(QSize size);

// A state with a conversation of these messages and attachments.
ChatViewState stateWith(QList<ConversationMessage> messages, QList<ConversationAttachment> attachments = {});

// Waits until every answer shown has its formulas, images and highlighting (10 s at most); false
// when some did not arrive.
bool waitForAnswerResources(ConversationTranscriptView& transcript);

} // namespace tarnwick::test
