/*
 * Turns a symbol and a tint into a pixmap or icon. A symbol maps to a name, the name to an SVG in
 * the application's resources, and symbolPixmap() draws that SVG once and recolours it. Finished
 * pixmaps go into Qt's shared pixmap cache, so the code belongs on the GUI thread, and a repeated
 * request with equal arguments can skip the drawing.
 */
#include "conversation/icons/ConversationSymbol.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// Our SVGs leave about a fifth of their square as padding around the glyph.
constexpr qreal boxPerPoint = 1.6;

// The name is both the SVG's file name and part of the cache key, so two symbols must not share
// one. A new symbol needs a case here, an entry in allConversationSymbols and an SVG of that name.
QString symbolName(ConversationSymbol symbol)
{
    switch (symbol) {
    case ConversationSymbol::xmark:
        return u"xmark"_s;
    case ConversationSymbol::squareOnSquare:
        return u"square.on.square"_s;
    case ConversationSymbol::squareAndPencil:
        return u"square.and.pencil"_s;
    case ConversationSymbol::cameraViewfinder:
        return u"camera.viewfinder"_s;
    case ConversationSymbol::arrowUpCircleFill:
        return u"arrow.up.circle.fill"_s;
    case ConversationSymbol::stopCircleFill:
        return u"stop.circle.fill"_s;
    case ConversationSymbol::xmarkCircleFill:
        return u"xmark.circle.fill"_s;
    case ConversationSymbol::boltFill:
        return u"bolt.fill"_s;
    case ConversationSymbol::sparkles:
        return u"sparkles"_s;
    case ConversationSymbol::exclamationmarkCircleFill:
        return u"exclamationmark.circle.fill"_s;
    case ConversationSymbol::ellipsis:
        return u"ellipsis"_s;
    case ConversationSymbol::doc:
        return u"doc"_s;
    case ConversationSymbol::docOnDoc:
        return u"doc.on.doc"_s;
    case ConversationSymbol::textBubble:
        return u"text.bubble"_s;
    case ConversationSymbol::rectangleDashedBadgeRecord:
        return u"rectangle.dashed.badge.record"_s;
    case ConversationSymbol::checkmark:
        return u"checkmark"_s;
    case ConversationSymbol::shield:
        return u"shield"_s;
    case ConversationSymbol::photo:
        return u"photo"_s;
    }
    return {};
}

} // namespace

QString symbolFile(ConversationSymbol symbol)
{
    return u":/conversation/symbols/"_s + symbolName(symbol) + u".svg"_s;
}

qreal symbolBoxSize(qreal pointSize)
{
    // Rounded to a whole number: 13 points give 20.8, so a box of 21.
    return std::round(pointSize * boxPerPoint);
}

QPixmap symbolPixmap(ConversationSymbol symbol, qreal size, const QColor& tint, qreal devicePixelRatio)
{
    // Whatever changes the pixels has to be in the key. The tint is written with its alpha, so two
    // tints differing only in opacity get separate entries.
    const QString key = u"tarnwick-symbol:%1:%2:%3:%4"_s.arg(symbolName(symbol))
                            .arg(size)
                            .arg(tint.name(QColor::HexArgb))
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // Rounded up so that a fractional size still fits: 21 at a ratio of 1.5 is 31.5, so 32 pixels.
    // The minimum of 1 avoids a null pixmap, which could not be painted on.
    const int side = std::max(1, static_cast<int>(std::ceil(size * devicePixelRatio)));
    pixmap = QPixmap(side, side);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, and the tinting below depends on everything outside the
    // glyph having zero alpha.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(symbolFile(symbol));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, size, size);
    renderer.render(&painter, box);
    // SourceIn keeps the alpha already drawn and takes the colour from the tint: an edge pixel at
    // half opacity becomes the tint at half opacity, and empty pixels stay empty.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(box, tint);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon symbolIcon(ConversationSymbol symbol, qreal size, const QColor& tint, qreal devicePixelRatio)
{
    // The icon holds this single rendering, so a change of tint, size or device pixel ratio calls
    // for a new icon.
    return QIcon(symbolPixmap(symbol, size, tint, devicePixelRatio));
}

} // namespace tarnwick
