#pragma once

#include <QImage>
#include <QPalette>
#include <QString>

#include <ostream>

class QWidget;

namespace test {

// Fusion's light palette, a dark one, and the palette Qt makes of Plasma's Breeze Dark colours
// (which leaves the placeholder colour at the light default).
enum class Theme { light, dark, breezeDark };

void PrintTo(Theme theme, std::ostream* out);

// A Fusion palette of the given theme, so pictures and contrast checks do not depend on the host.
QPalette palette(Theme theme);

// The look every widget test starts with (the test main applies it before each test): the Fusion
// style, its light palette and DejaVu Sans at 13 px, so pixels do not depend on the host.
void pinWidgetLook();

// Applies the theme's palette to the application; the widgets have followed when it returns.
void applyTheme(Theme theme);

// What the widget and its children paint, laid out and polished first, at the widget's device pixel
// ratio; where nothing is painted (no window background is drawn) the image is transparent.
QImage renderWidget(QWidget& widget);

// Saves what the widget shows as <build>/test-screenshots/<suite>.<test>[-<suffix>].png for a person
// to look at, and answers the path. The widget is laid out and polished first.
QString saveWidgetPicture(QWidget& widget, const QString& suffix = {});
// Saves an image (a grab of the screen, say) under the same name scheme.
QString savePicture(const QImage& image, const QString& suffix = {});

} // namespace test
