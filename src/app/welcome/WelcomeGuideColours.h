#pragma once

#include <QColor>
#include <QPalette>

namespace tarnwick {

// The guide's colours, resolved from a palette when painted or built.
QColor labelColour(const QPalette& palette);
QColor accentColour(const QPalette& palette);
// The panel's fill and its hairline outline (frameless windows on X11 get no shadow).
QColor popoverColour(const QPalette& palette);
QColor popoverOutlineColour(const QPalette& palette);
// A card: a shade set apart from the panel in light and dark themes.
QColor cardColour(const QPalette& palette);
QColor cardBorderColour(const QPalette& palette);

QColor systemTealColour();
QColor systemBlueColour();
QColor systemGreenColour(const QPalette& palette);

QColor withAlpha(QColor colour, qreal alpha);

} // namespace tarnwick
