/*
 * Turns a symbol into a tinted pixmap: its SVG resource is drawn onto a transparent square, and
 * the tint then replaces the colour of what was drawn.
 */
#include "app/welcome/WelcomeGuideSymbol.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace tarnwick {
namespace {

QString symbolFile(WelcomeGuideSymbol symbol)
{
    switch (symbol) {
    case WelcomeGuideSymbol::xmark:
        return QStringLiteral(":/welcome/symbols/xmark.svg");
    case WelcomeGuideSymbol::sparkles:
        return QStringLiteral(":/welcome/symbols/sparkles.svg");
    case WelcomeGuideSymbol::cameraViewfinder:
        return QStringLiteral(":/welcome/symbols/camera.viewfinder.svg");
    case WelcomeGuideSymbol::textBubble:
        return QStringLiteral(":/welcome/symbols/text.bubble.svg");
    case WelcomeGuideSymbol::rectangleDashedBadgeRecord:
        return QStringLiteral(":/welcome/symbols/rectangle.dashed.badge.record.svg");
    case WelcomeGuideSymbol::checkmark:
        return QStringLiteral(":/welcome/symbols/checkmark.svg");
    case WelcomeGuideSymbol::shield:
        return QStringLiteral(":/welcome/symbols/shield.svg");
    }
    return {};
}

} // namespace

QPixmap welcomeGuideSymbolPixmap(WelcomeGuideSymbol symbol, int size, const QColor& tint, qreal devicePixelRatio)
{
    // Rounding up gives a fractional scale room for its last part pixel: 15 at a ratio of 1.5 is
    // 22.5, so the side is 23. The minimum of 1 avoids a null pixmap, which cannot be painted on.
    const int side = std::max(1, static_cast<int>(std::ceil(size * devicePixelRatio)));
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(symbolFile(symbol));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, size, size);
    renderer.render(&painter, box);
    // SourceIn keeps the alpha already there and takes only the colour from the tint, so smooth
    // edges survive and transparent parts stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(box, tint);
    return pixmap;
}

} // namespace tarnwick
