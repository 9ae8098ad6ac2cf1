/*
 * Draws a thin line below the headings of the upper levels, walking the document's blocks from
 * just above the painted area and stopping at the first one that begins below it, so the blocks
 * further down cost nothing.
 */
#include "conversation/markdown/HeadingRules.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace tarnwick {

void paintHeadingRules(
    QPainter& painter, const QTextDocument& document, const QRectF& area, qreal em, const QColor& colour)
{
    const QAbstractTextDocumentLayout& layout = *document.documentLayout();
    // The rule lies in the bottom margin of its heading: start a block above the area.
    QTextBlock block = document.findBlock(std::max(layout.hitTest(QPointF(0, area.top()), Qt::FuzzyHit), 0));
    if (block.previous().isValid())
        block = block.previous();
    for (; block.isValid(); block = block.next()) {
        const QRectF rect = layout.blockBoundingRect(block);
        if (rect.top() > area.bottom())
            break;
        // A block that is no heading has level 0, which the lower bound drops; the upper bound
        // leaves deeper headings without a line.
        const int level = block.blockFormat().headingLevel();
        if (level < 1 || level > headingLevelsWithRule)
            continue;
        const qreal left = rect.left() + block.blockFormat().leftMargin();
        painter.fillRect(
            QRectF(left, rect.bottom() + headingRuleGapEm * em, rect.right() - left, headingRuleWidth), colour);
    }
}

} // namespace tarnwick
