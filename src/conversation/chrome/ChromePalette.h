#pragma once

#include "conversation/chrome/ChromeColour.h"

#include <QPalette>

class QWidget;

namespace tarnwick {

// Sets `role` of the widget's palette to `colour` in every colour group, resolved from the palette
// the widget inherits, and resolves it again whenever that palette changes (a theme change), so a
// widget Qt draws from its palette follows the theme. Binding a role again replaces its colour.
void bindPaletteRole(QWidget& widget, QPalette::ColorRole role, ChromeColour colour);

} // namespace tarnwick
