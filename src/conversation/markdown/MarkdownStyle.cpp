/*
 * Derives the text and code formats for rendered Markdown from one style, and manages blocks that
 * exist in the document but take no height. collapseEmptyBlock gives an empty block a fixed height
 * of zero and marks it with a property. isCollapsedBlock reads that mark, takesNoRoom tests the
 * height itself whoever set it, and reopenCollapsedBlock removes both again.
 */
#include "conversation/markdown/MarkdownStyle.h"

#include "conversation/markdown/MarkdownDocumentProperties.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tarnwick {

namespace {

// Blends each channel linearly and yields an opaque colour: a white base and black text with a
// share of 0.08 give 0.92 in every channel.
QColor mixed(const QColor& base, const QColor& text, float textShare)
{
    const float baseShare = 1.0f - textShare;
    return QColor::fromRgbF(base.redF() * baseShare + text.redF() * textShare,
        base.greenF() * baseShare + text.greenF() * textShare, base.blueF() * baseShare + text.blueF() * textShare);
}

} // namespace

// QFont reports a pixel size of -1 when its size was set in points, so the style's font must carry
// a pixel size for em to be usable.
MarkdownFormats::MarkdownFormats(const MarkdownStyle& style)
    : em(style.font.pixelSize()),
      codeBackground(mixed(style.palette.color(QPalette::Base), style.palette.color(QPalette::Text), 0.08f)),
      quoteText(style.palette.color(QPalette::PlaceholderText))
{
    text.setFont(style.font);
    text.setForeground(style.palette.color(QPalette::Text));
    // Copied only once font and foreground are set, so code keeps the text colour and differs in
    // font and background.
    code = text;
    code.setFont(style.codeFont);
    code.setBackground(codeBackground);
}

namespace {
const QChar wordJoiner(0x2060);
} // namespace

void collapseEmptyBlock(QTextCursor& cursor)
{
    // A block's length includes its separator, so an empty block has length 1 and anything longer
    // already holds text.
    if (cursor.block().length() > 1) {
        if (isCollapsedBlock(cursor.block()))
            cursor.movePosition(QTextCursor::EndOfBlock);
        return;
    }
    QTextBlockFormat format;
    format.setLineHeight(0, QTextBlockFormat::FixedHeight);
    format.setProperty(CollapsedBlockProperty, true);
    cursor.setBlockFormat(format);
    // Qt 6.4's layout resumes after a change only at a block with text (measured): without one
    // between them, a change at the end lays out and repaints every frame again.
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QString(wordJoiner));
}

bool isCollapsedBlock(const QTextBlock& block)
{
    return block.blockFormat().boolProperty(CollapsedBlockProperty);
}

bool takesNoRoom(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    return format.lineHeightType() == QTextBlockFormat::FixedHeight && format.lineHeight() == 0;
}

void reopenCollapsedBlock(QTextCursor& cursor)
{
    if (!isCollapsedBlock(cursor.block()))
        return;
    // Selects the whole block so that the word joiner goes too; the default format then clears the
    // zero height and the mark together.
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
}

QTextBlock blockAboveArea(const QTextDocument& document, const QRectF& area)
{
    // A hit test that finds nothing returns -1, which is raised to position 0, the first block.
    const QTextBlock first
        = document.findBlock(std::max(document.documentLayout()->hitTest(QPointF(0, area.top()), Qt::FuzzyHit), 0));
    return first.previous().isValid() ? first.previous() : first;
}

} // namespace tarnwick
