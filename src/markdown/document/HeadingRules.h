#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QTextDocument;

namespace tarnwick {

// Headings of these levels have a rule under them, as GitHub draws them.
constexpr int headingLevelsWithRule = 2;
// The rule's distance below the heading's text, in ems, and its width in pixels.
constexpr qreal headingRuleGapEm = 0.3;
constexpr qreal headingRuleWidth = 1;

// Paints the rule under each such heading that reaches into `area`.
void paintHeadingRules(
    QPainter& painter, const QTextDocument& document, const QRectF& area, qreal em, const QColor& colour);

} // namespace tarnwick
