#pragma once

#include <QColor>
#include <QPalette>

namespace tarnwick {

// Secondary text: the window text at reduced strength.
QColor secondaryLabelColour(const QPalette& palette);
// Error text: a red that keeps its contrast on light and on dark windows.
QColor errorTextColour(const QPalette& palette);

} // namespace tarnwick
