#pragma once

#include <QColor>
#include <QRectF>
#include <QTextFormat>

#include <vector>

class QPainter;
class QTextDocument;

namespace tarnwick {

// The bar one block quote draws beside everything it holds.
struct QuoteBar {
    qreal left = 0; // where the bar starts, from the document's left edge
    int quote = 0; // which quote: the document position where it began

    friend bool operator==(const QuoteBar&, const QuoteBar&) = default;
};

// The bars of the quotes around a block or frame, outermost first, kept in its format.
void setQuoteBars(QTextFormat& format, const std::vector<QuoteBar>& bars);
std::vector<QuoteBar> quoteBars(const QTextFormat& format);

// Paints each quote's bar as one line from the top of its first block or frame to the bottom of
// its last, across the space between them; only what reaches into `area`.
void paintQuoteBars(
    QPainter& painter, const QTextDocument& document, const QRectF& area, qreal barWidth, const QColor& colour);

} // namespace tarnwick
