#pragma once

#include <QColor>

namespace tarnwick {

// Contrast as the Web Content Accessibility Guidelines measure it, from 1 (none) to 21.
inline constexpr double readableTextContrast = 4.5;
inline constexpr double controlEdgeContrast = 3;

// `over` painted on the opaque `under`.
QColor composited(const QColor& over, const QColor& under);
// The contrast of `foreground`, painted on the opaque `background`, against that background.
double contrastRatio(const QColor& foreground, const QColor& background);

// `colour` at its own opacity when that reaches `ratio` on `background`, else at the least opacity
// that does, opaque at most.
QColor withReadableOpacity(QColor colour, const QColor& background, double ratio);

// The fill itself when white text on it reaches `ratio`, else the fill darkened, its hue kept,
// until it does.
QColor darkenedForWhiteText(QColor fill, double ratio = readableTextContrast);

} // namespace tarnwick
