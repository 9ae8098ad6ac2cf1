#pragma once

#include <QPalette>
#include <QString>

class QWidget;

namespace test {

enum class Theme { light, dark };

// A Fusion palette of the given theme, so pictures and contrast checks do not depend on the host.
QPalette palette(Theme theme);

// Applies the theme's palette to the application (widgets follow through ApplicationPaletteChange).
void applyTheme(Theme theme);

// Saves what the widget shows as <build>/test-screenshots/<suite>.<test>[-<suffix>].png for a person
// to look at, and answers the path. The widget is laid out and polished first.
QString saveWidgetPicture(QWidget& widget, const QString& suffix = {});

} // namespace test
