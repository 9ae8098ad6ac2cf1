#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <optional>

namespace tarnwick {

enum class MathPlacement {
    // Within a line of text: transparent rows are added so that, placed with
    // QTextCharFormat::AlignMiddle, the formula's baseline lands on the text baseline.
    inText,
    // Alone on its line, where padding would only leave an uneven gap above or below it.
    ownLine,
};

// Draws MathJax SVG output for text in `font`: the formula's x-height matches the font's and it is
// drawn in `colour`. Nothing for SVG that cannot be drawn or a formula too large to show.
std::optional<QImage> renderMathImage(
    const QString& svg, const QFont& font, const QColor& colour, qreal pixelRatio, MathPlacement placement);

} // namespace tarnwick
