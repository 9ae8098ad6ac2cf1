#pragma once

#include "conversation/attachments/AttachmentFile.h"
#include "conversation/rows/AlignedRowLayout.h"
#include "model/ConversationAttachment.h"

#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace tarnwick {

class MessageTextView;

// The rows of the transcript: assistant answers across the width, user bubbles and attachments on
// the trailing side, the error of the last request on the leading side.
namespace MessageRows {

inline constexpr qreal maxMessageWidthFraction = 0.88;
inline constexpr int messageHorizontalInset = AlignedRowLayout::sideInset;
inline constexpr int messageStackSpacing = 8;
inline constexpr int userToAssistantContentSpacing = 28;

// The application's font at `pixelSize`, rounded to whole pixels.
QFont systemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// A full-width row holding `content` between the side insets, `topPadding` below the row's top.
QWidget* documentRow(QWidget* content, int topPadding);
// A full-width row holding `content` on one side (see AlignedRowLayout).
QWidget* alignedRow(QWidget* content, RowAlignment alignment, std::optional<qreal> maxWidthFraction);

// The top padding of an assistant row: 20 after a user message, else none.
int assistantTopPadding(bool followsUserMessage);

// What a user bubble reads: the text, or "..." when it is empty.
QString userBubbleText(const QString& text);
// Writes `text` into a user bubble's text view: white, the system font at `fontSize`, line spacing
// 2 and 6 between paragraphs.
void setUserMessageText(MessageTextView& view, const QString& text, qreal fontSize);
// The text view of a user bubble, and the row around it.
MessageTextView* userMessageTextView(const QString& text, qreal fontSize);
QWidget* userMessageRow(MessageTextView* textView);

// The error of the last request in red, capped (see RowValues::cappedErrorText).
QWidget* errorRow(const QString& errorMessage);
// A notice in the same place and bubble, in the secondary text colour: nothing failed.
QWidget* noticeRow(const QString& noticeMessage);

// The preview of an image attachment and the card of a file attachment, in their rows.
// `onRemove` removes the attachment from its conversation.
QWidget* imageAttachmentMessageView(
    const ConversationAttachment& attachment, std::shared_ptr<FileOpening> files, std::function<void()> onRemove);
QWidget* fileAttachmentMessageView(
    const ConversationAttachment& attachment, std::shared_ptr<FileOpening> files, std::function<void()> onRemove);

} // namespace MessageRows

} // namespace tarnwick
