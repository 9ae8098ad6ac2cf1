/*
 * Renders an SVG into a transparent pixmap and then replaces its colour while keeping its shape.
 */
#include "conversation/markdown/TintedIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace tarnwick {

QIcon tintedIcon(const QByteArray& svg, const QColor& colour, QSize size)
{
    const qreal ratio = qApp->devicePixelRatio();
    // The pixmap counts device pixels: a size of 16 at ratio 2 gives 32, while painting below
    // stays in units of 16.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // SourceIn keeps the fill only where the drawing left alpha, so soft edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), colour);
    painter.end();
    return QIcon(pixmap);
}

} // namespace tarnwick
