#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSizeF>
#include <QString>

namespace tarnwick {

// The symbols the conversation surfaces and the welcome guide show, named after the desktop symbols
// they stand for. Each is one of our own one-colour SVG files, drawn for this app.
enum class ConversationSymbol {
    xmark,
    squareOnSquare,
    squareAndPencil,
    cameraViewfinder,
    arrowUpCircleFill,
    stopCircleFill,
    xmarkCircleFill,
    boltFill,
    sparkles,
    exclamationmarkCircleFill,
    ellipsis,
    doc,
    docOnDoc,
    textBubble,
    rectangleDashedBadgeRecord,
    checkmark,
    shield,
    photo,
};

inline constexpr ConversationSymbol allConversationSymbols[]
    = {ConversationSymbol::xmark, ConversationSymbol::squareOnSquare, ConversationSymbol::squareAndPencil,
        ConversationSymbol::cameraViewfinder, ConversationSymbol::arrowUpCircleFill, ConversationSymbol::stopCircleFill,
        ConversationSymbol::xmarkCircleFill, ConversationSymbol::boltFill, ConversationSymbol::sparkles,
        ConversationSymbol::exclamationmarkCircleFill, ConversationSymbol::ellipsis, ConversationSymbol::doc,
        ConversationSymbol::docOnDoc, ConversationSymbol::textBubble, ConversationSymbol::rectangleDashedBadgeRecord,
        ConversationSymbol::checkmark, ConversationSymbol::shield, ConversationSymbol::photo};

// The symbol's SVG in the application's resources: ":/conversation/symbols/<symbol name>.svg".
QString symbolFile(ConversationSymbol symbol);

// The side of the square a symbol of `pointSize` is drawn into: the SVG's padding included, the
// glyph comes out about as large as a text glyph of that size.
qreal symbolBoxSize(qreal pointSize);

// The symbol filling a square of `size` device-independent pixels, every drawn pixel in `tint`,
// rendered for `devicePixelRatio`.
QPixmap symbolPixmap(ConversationSymbol symbol, qreal size, const QColor& tint, qreal devicePixelRatio);
QIcon symbolIcon(ConversationSymbol symbol, qreal size, const QColor& tint, qreal devicePixelRatio);

} // namespace tarnwick
