#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace tarnwick {

// Fills `rect` with its corners rounded by `radius` and, when `borderWidth` is positive, draws a
// border of that width just inside the edge, antialiased, as a layer's background and border are.
void paintRoundedChrome(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
    const QColor& border = QColor(), qreal borderWidth = 0);

} // namespace tarnwick
