/*
 * Stores the quote bars of a block or frame as a list property in its text format, and paints them
 * by walking the items of the root frame from top to bottom. The walk keeps a list of open bars:
 * an item that carries a bar opens it or carries it further down, and an item that lacks it closes
 * it and has it painted. A table or code box counts as one item, whatever it holds.
 */
#include "markdown/document/QuoteBars.h"

#include "markdown/document/MarkdownDocumentProperties.h"
#include "markdown/document/MarkdownStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>

namespace tarnwick {

namespace {

// A block of the document's root frame, or a frame in it (code, table), with its quotes.
struct TopLevelItem {
    QRectF rect;
    std::vector<QuoteBar> bars;
    QTextBlock next;
    bool neutral = false; // takes no room: neither ends nor starts a bar
};

// Climbs from the innermost frame around the block until the parent is the root frame. Null means
// that the block lies directly in the root.
QTextFrame* topLevelFrame(const QTextBlock& block)
{
    const QTextFrame* root = block.document()->rootFrame();
    QTextFrame* frame = QTextCursor(block).currentFrame();
    while (frame && frame != root && frame->parentFrame() != root)
        frame = frame->parentFrame();
    return frame == root ? nullptr : frame;
}

TopLevelItem itemAt(const QTextBlock& block)
{
    const QTextDocument& document = *block.document();
    const QAbstractTextDocumentLayout& layout = *document.documentLayout();
    if (QTextFrame* frame = topLevelFrame(block)) {
        const QTextFrameFormat format = frame->frameFormat();
        // The frame's own margins are space around it, not its content.
        const QRectF rect = layout.frameBoundingRect(frame).adjusted(0, format.topMargin(), 0, -format.bottomMargin());
        // The position after the frame's last one belongs to what follows, so the walk steps over
        // everything inside the frame.
        return {rect, quoteBars(format), document.findBlock(frame->lastPosition() + 1), false};
    }
    return {layout.blockBoundingRect(block), quoteBars(block.blockFormat()), block.next(), isCollapsedBlock(block)};
}

struct OpenBar {
    QuoteBar bar;
    qreal top = 0;
    qreal bottom = 0;
};

} // namespace

void setQuoteBars(QTextFormat& format, const std::vector<QuoteBar>& bars)
{
    // An empty list would still be a property and make the format differ from one that never had
    // quotes.
    if (bars.empty()) {
        format.clearProperty(QuoteBarsProperty);
        return;
    }
    // Each bar travels as a point, left edge in x and quote position in y, a type QVariant holds
    // natively.
    QVariantList list;
    for (const QuoteBar& bar : bars)
        list.append(QVariant::fromValue(QPointF(bar.left, bar.quote)));
    format.setProperty(QuoteBarsProperty, list);
}

std::vector<QuoteBar> quoteBars(const QTextFormat& format)
{
    std::vector<QuoteBar> bars;
    const QVariantList list = format.property(QuoteBarsProperty).toList();
    for (const QVariant& entry : list) {
        const QPointF point = entry.toPointF();
        bars.push_back({point.x(), static_cast<int>(point.y())});
    }
    return bars;
}

void paintQuoteBars(
    QPainter& painter, const QTextDocument& document, const QRectF& area, qreal barWidth, const QColor& colour)
{
    // From the item before the first one in the area, so that a bar reaching down into it is drawn.
    QTextBlock block = blockAboveArea(document, area);
    if (const QTextFrame* frame = topLevelFrame(block))
        block = document.findBlock(frame->firstPosition());
    std::vector<OpenBar> open;
    const auto draw = [&](const OpenBar& bar) {
        painter.fillRect(QRectF(bar.bar.left, bar.top, barWidth, bar.bottom - bar.top), colour);
    };
    while (block.isValid()) {
        const TopLevelItem item = itemAt(block);
        block = item.next;
        if (item.neutral)
            continue;
        // Below the area only where the open bars reach on to matters.
        if (item.rect.top() > area.bottom()) {
            // With the area ending at 500, a bar open down to 480 and an item at 520 that shares
            // it, the bar is stretched to 520 and so fills the gap at the edge.
            for (OpenBar& bar : open) {
                if (std::find(item.bars.begin(), item.bars.end(), bar.bar) != item.bars.end())
                    bar.bottom = item.rect.top();
            }
            break;
        }
        std::vector<OpenBar> stillOpen;
        // A bar this item lacks ended with the previous item, whose bottom it still has.
        for (const OpenBar& bar : open) {
            if (std::find(item.bars.begin(), item.bars.end(), bar.bar) == item.bars.end())
                draw(bar);
        }
        for (const QuoteBar& bar : item.bars) {
            // A bar that was open keeps its top: items at 0 to 20 and 30 to 50 give one bar from 0
            // to 50. Two quotes with the same left edge stay apart, since the quote position is
            // compared too.
            const auto found
                = std::find_if(open.begin(), open.end(), [&bar](const OpenBar& entry) { return entry.bar == bar; });
            stillOpen.push_back({bar, found == open.end() ? item.rect.top() : found->top, item.rect.bottom()});
        }
        open = std::move(stillOpen);
    }
    for (const OpenBar& bar : open)
        draw(bar);
}

} // namespace tarnwick
