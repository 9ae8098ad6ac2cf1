/*
 * Builds the widgets that make up a transcript: text bubbles, error and notice lines, and
 * attachment previews. The builders make the content, wrap it in a BubbleView where it needs a
 * background, and pass it to alignedRow(), which puts it at one side of a full-width row.
 * documentRow() instead lets its content fill the width between the insets. Rows are returned
 * without a parent, so the caller must put them in a layout or delete them; the content belongs to
 * its row.
 */
#include "conversation/rows/MessageRows.h"

#include "conversation/attachments/FileAttachmentCardView.h"
#include "conversation/attachments/ImageAttachmentPreviewView.h"
#include "conversation/chrome/ChromePalette.h"
#include "conversation/chrome/ConversationChrome.h"
#include "conversation/rows/BubbleView.h"
#include "conversation/rows/RowValues.h"
#include "conversation/text/MessageTextView.h"
#include "conversation/text/WrappingLabel.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace tarnwick::MessageRows {

namespace {

constexpr ChromeColour userBubbleColour {SemanticColour::accentFill};
// White text on the accent: a selection must still show.
constexpr ChromeColour userSelectionColour {SemanticColour::white, 0.32};
// Red text on the light status fill is unreadable over a dark surface: a faint fill there.
constexpr ChromeColour darkErrorBubbleColour {SemanticColour::white, 0.10};

// A status line in a bubble at the leading side: an error or a notice.
QWidget* statusRow(const QString& text, ChromeColour textColour, const QString& name)
{
    // The text is shortened before it reaches the label, and the label then limits the lines it
    // shows, so both length and height are bounded.
    auto* label = new WrappingLabel(RowValues::cappedErrorText(text), textColour, systemFont(12));
    label->setObjectName(name + QStringLiteral("Label"));
    label->setMaximumLines(RowValues::maximumErrorLines);
    auto* bubble = new BubbleView(label, ConversationChrome::statusBubbleColor, 9, 6);
    bubble->setObjectName(name + QStringLiteral("Bubble"));
    bubble->setDarkColour(darkErrorBubbleColour);
    return alignedRow(bubble, RowAlignment::leading, maxMessageWidthFraction);
}

} // namespace

QFont systemFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // Pixel sizes are whole numbers and must be above 0: 12.5 becomes 13, and 0.3 becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

QWidget* documentRow(QWidget* content, int topPadding)
{
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    // There is no bottom padding; space between rows comes from the next row's top padding or the
    // surrounding layout.
    layout->setContentsMargins(messageHorizontalInset, topPadding, messageHorizontalInset, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return row;
}

QWidget* alignedRow(QWidget* content, RowAlignment alignment, std::optional<qreal> maxWidthFraction)
{
    auto* row = new QWidget;
    auto* layout = new AlignedRowLayout(alignment, maxWidthFraction, row);
    layout->addWidget(content);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the surrounding layout that the height depends on the width, as it does in
    // AlignedRowLayout, where narrower text wraps to more lines.
    policy.setHeightForWidth(true);
    row->setSizePolicy(policy);
    return row;
}

int assistantTopPadding(bool followsUserMessage)
{
    // Only the part of the wanted gap that messageStackSpacing does not cover is added. A gap of
    // 20 with a stack spacing of 14 would give 6; a gap below the stack spacing gives 0.
    return followsUserMessage ? std::max(0, userToAssistantContentSpacing - messageStackSpacing) : 0;
}

QString userBubbleText(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("...") : text;
}

// Also usable on a view already in a row, to change its text or size in place. The paragraph
// formats belong to the document's blocks, so they are applied again after each new text.
void setUserMessageText(MessageTextView& view, const QString& text, qreal fontSize)
{
    const QFont font = systemFont(fontSize);
    if (view.font() != font)
        view.setFont(font);
    view.setText(text);
    QTextDocument& document = *view.document();
    QTextCursor cursor(&document);
    // Groups the changes to all paragraphs into one edit, so the document is not laid out again
    // after each one.
    cursor.beginEditBlock();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // LineDistanceHeight adds 2 pixels between lines instead of fixing their height. With the
        // margin below, three paragraphs get bottom margins of 6, 6 and 0.
        format.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
        // Between paragraphs only: the bubble's insets stay even.
        format.setBottomMargin(block.next().isValid() ? 6 : 0);
        // Moving the cursor without an anchor drops any selection, so the format reaches this
        // block alone.
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
    // The formats change the height after the text was set, so the layouts above must ask for the
    // size again.
    view.updateGeometry();
}

MessageTextView* userMessageTextView(const QString& text, qreal fontSize)
{
    auto* view = new MessageTextView;
    view->setObjectName(QStringLiteral("messageTextView"));
    // The text stays white in both light and dark palettes because it sits on the accent fill;
    // selected text stays white too, over the translucent highlight.
    bindPaletteRole(*view, QPalette::Text, SemanticColour::white);
    bindPaletteRole(*view, QPalette::Highlight, userSelectionColour);
    bindPaletteRole(*view, QPalette::HighlightedText, SemanticColour::white);
    setUserMessageText(*view, text, fontSize);
    return view;
}

// Takes the view from the caller: it becomes a child of the bubble, which becomes a child of the
// row.
QWidget* userMessageRow(MessageTextView* textView)
{
    auto* bubble = new BubbleView(textView, userBubbleColour, 11, 8);
    bubble->setObjectName(QStringLiteral("userBubble"));
    return alignedRow(bubble, RowAlignment::trailing, maxMessageWidthFraction);
}

QWidget* errorRow(const QString& errorMessage)
{
    return statusRow(errorMessage, SemanticColour::systemRed, QStringLiteral("error"));
}

QWidget* noticeRow(const QString& noticeMessage)
{
    return statusRow(noticeMessage, SemanticColour::secondaryLabel, QStringLiteral("notice"));
}

QWidget* imageAttachmentMessageView(
    const ConversationAttachment& attachment, std::shared_ptr<FileOpening> files, std::function<void()> onRemove)
{
    auto* preview = new ImageAttachmentPreviewView(std::move(files));
    preview->setImage(attachment.thumbnail);
    preview->setFileURL(attachment.localFileURL);
    preview->setOnRemove(std::move(onRemove));
    std::optional<QSizeF> thumbnailSize;
    // Uses the size in logical pixels: a thumbnail 400 pixels wide with a device pixel ratio of 2
    // counts as 200. Without a thumbnail the size stays empty and imagePreviewSize() chooses one.
    if (attachment.thumbnail)
        thumbnailSize = attachment.thumbnail->deviceIndependentSize();
    preview->setFixedSize(RowValues::imagePreviewSize(thumbnailSize));
    // The preview already has a fixed size, so no width fraction applies and only the row's insets
    // can narrow it.
    return alignedRow(preview, RowAlignment::trailing, std::nullopt);
}

QWidget* fileAttachmentMessageView(
    const ConversationAttachment& attachment, std::shared_ptr<FileOpening> files, std::function<void()> onRemove)
{
    auto* card = new FileAttachmentCardView(std::move(files));
    card->configure(
        attachment.filename, RowValues::attachmentDetail(attachment), attachment.localFileURL, std::move(onRemove));
    // Unlike an image preview, the card is held to the same share of the row as the message
    // bubbles.
    return alignedRow(card, RowAlignment::trailing, maxMessageWidthFraction);
}

} // namespace tarnwick::MessageRows
