/*
 * Walks down the laid-out blocks from just above the area, stops at the first one that begins
 * below it, and fills a thin rectangle under each heading of a ruled level.
 */
#include "markdown/document/HeadingRules.h"

#include "markdown/document/MarkdownStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

namespace tarnwick {

void paintHeadingRules(
    QPainter& painter, const QTextDocument& document, const QRectF& area, qreal em, const QColor& colour)
{
    const QAbstractTextDocumentLayout& layout = *document.documentLayout();
    // The rule lies in the bottom margin of its heading: start a block above the area.
    for (QTextBlock block = blockAboveArea(document, area); block.isValid(); block = block.next()) {
        const QRectF rect = layout.blockBoundingRect(block);
        if (rect.top() > area.bottom())
            break;
        const int level = block.blockFormat().headingLevel();
        if (level < 1 || level > headingLevelsWithRule)
            continue;
        // Starts the rule where the heading's left margin ends. With an em of 16 it lies 4.8 below
        // the block's rectangle.
        const qreal left = rect.left() + block.blockFormat().leftMargin();
        painter.fillRect(
            QRectF(left, rect.bottom() + headingRuleGapEm * em, rect.right() - left, headingRuleWidth), colour);
    }
}

} // namespace tarnwick
