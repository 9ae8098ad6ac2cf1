#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextFrameFormat>

#include <optional>

namespace tarnwick {

// Where the parts of a code block in an answer lie: a rounded box spanning the answer's width, a
// header with the language in capitals, and the code below. The view paints the box and the header
// and places the "Copy" button; the document keeps their room.
struct CodeBlockLayout {
    // "CODE" for a missing or blank hint, else the hint upper-cased as written.
    static QString languageLabel(const std::optional<QString>& hint);

    // The semibold caption font of the header at the chat font size.
    static QFont captionFont(const QFont& bodyFont);

    // The frame that holds the code: spacing 8 above and 18 below, room for the header, padding
    // 0.85 times the font size around the code.
    static QTextFrameFormat frameFormat(const QFont& bodyFont, qreal leftIndent);

    // The box inside a code frame's bounding rectangle (the spacing above and below left out).
    static QRectF boxRect(const QRectF& frameRect, qreal leftIndent);
    static QRectF headerRect(const QRectF& boxRect, const QFont& bodyFont);
};

} // namespace tarnwick
