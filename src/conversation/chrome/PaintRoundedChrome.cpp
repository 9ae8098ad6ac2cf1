/*
 * Paints one rounded rectangle, fill first and border over it, and restores the painter's state
 * afterwards.
 */
#include "conversation/chrome/PaintRoundedChrome.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarnwick {

void paintRoundedChrome(
    QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border, qreal borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // At most half the shorter side: a 40 by 20 rectangle asked for 16 gets 10.
    const qreal clampedRadius = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    QPainterPath outline;
    outline.addRoundedRect(rect, clampedRadius, clampedRadius);
    painter.fillPath(outline, fill);
    if (borderWidth > 0 && border.alpha() > 0) {
        // A pen straddles its path, so moving in by half its width keeps the stroke inside the
        // rectangle.
        const qreal half = borderWidth / 2;
        const qreal innerRadius = std::max(0.0, clampedRadius - half);
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), innerRadius, innerRadius);
    }
    painter.restore();
}

} // namespace tarnwick
