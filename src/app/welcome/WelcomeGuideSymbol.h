#pragma once

#include <QColor>
#include <QPixmap>

namespace tarnwick {

// The symbols of the welcome guide, named after the desktop symbols they stand for; each is one of
// our own one-colour SVG files.
enum class WelcomeGuideSymbol {
    xmark,
    sparkles,
    cameraViewfinder,
    textBubble,
    rectangleDashedBadgeRecord,
    checkmark,
    shield,
};

// The symbol filling a square of `size` device-independent pixels, every drawn pixel in `tint`,
// rendered for `devicePixelRatio`.
QPixmap welcomeGuideSymbolPixmap(WelcomeGuideSymbol symbol, int size, const QColor& tint, qreal devicePixelRatio);

} // namespace tarnwick
