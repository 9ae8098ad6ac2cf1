#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <optional>

namespace tarnwick {

// Draws MathJax SVG output for text in `font`: the formula's x-height matches the font's, it is
// drawn in `colour`, and transparent rows are added so that, placed with
// QTextCharFormat::AlignMiddle, its baseline lands on the text baseline. Nothing for SVG that
// cannot be drawn or a formula too large to show.
std::optional<QImage> renderMathImage(const QString& svg, const QFont& font, const QColor& colour, qreal pixelRatio);

} // namespace tarnwick
