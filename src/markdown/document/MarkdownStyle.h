#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QTextCharFormat>

#include <functional>

class QRectF;
class QTextBlock;
class QTextDocument;
class QTextCursor;

namespace tarnwick {

struct MarkdownStyle {
    QFont font; // body font, pixel size = the chat font size
    QFont codeFont;
    QPalette palette;
    qreal maximumImageWidth = 0; // 0: images keep their own width
    // The picture symbol of an image placeholder, `size` pixels square in `tint`; the symbols are the
    // view's. None: the placeholder shows no symbol.
    std::function<QPixmap(qreal size, const QColor& tint, qreal pixelRatio)> pictureSymbol;
};

// The formats every part of a rendering starts from, derived once from the style.
struct MarkdownFormats {
    explicit MarkdownFormats(const MarkdownStyle& style);

    qreal em = 13; // the body font's pixel size
    QTextCharFormat text;
    // Inline code and formula sources: the code font on the code background.
    QTextCharFormat code;
    // Between the base and the text colour: code spans, table heads.
    QColor codeBackground;
    QColor quoteText;
};

// Gives the empty block at `cursor` no height: the block that must sit between two frames, or
// after the last one, takes no room. The cursor ends up after it.
void collapseEmptyBlock(QTextCursor& cursor);
// Whether `block` is such a block.
bool isCollapsedBlock(const QTextBlock& block);
// Whether `block` takes no room: a collapsed block, or a cell of the rows a growing table keeps.
bool takesNoRoom(const QTextBlock& block);
// Empties a collapsed block at `cursor` again, for content to go into it.
void reopenCollapsedBlock(QTextCursor& cursor);
// The block before the first one laid out at the top of `area` (or that one, when it is the
// first): what is painted under or beside a block reaches down below it.
QTextBlock blockAboveArea(const QTextDocument& document, const QRectF& area);

} // namespace tarnwick
