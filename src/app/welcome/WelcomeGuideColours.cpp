/*
 * Derives the guide's colours from the palette it is given, keeping no state, so a theme change
 * takes effect when the colours are asked for again. Translucent shades go through withAlpha, and
 * the window's lightness decides between the dark and light variants.
 */
#include "app/welcome/WelcomeGuideColours.h"

namespace tarnwick {
namespace {

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5F;
}

} // namespace

QColor labelColour(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

QColor accentColour(const QPalette& palette)
{
    return palette.color(QPalette::Highlight);
}

QColor popoverColour(const QPalette& palette)
{
    return palette.color(QPalette::Window);
}

QColor popoverOutlineColour(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.18);
}

QColor cardColour(const QPalette& palette)
{
    // On dark windows a faint white lifts the card off the panel; on light ones the palette's Base
    // at 70 percent does.
    return isDark(palette) ? withAlpha(Qt::white, 0.06) : withAlpha(palette.color(QPalette::Base), 0.7);
}

QColor cardBorderColour(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.1);
}

QColor systemTealColour()
{
    return {0x30, 0xb0, 0xc7};
}

QColor systemBlueColour()
{
    return {0x00, 0x7a, 0xff};
}

QColor systemGreenColour(const QPalette& palette)
{
    // Darker on light windows, so the checkmark keeps its contrast.
    return isDark(palette) ? QColor(0x30, 0xd1, 0x58) : QColor(0x24, 0x8a, 0x3d);
}

QColor withAlpha(QColor colour, qreal alpha)
{
    // Scales the existing alpha instead of replacing it: a colour at 0.5 with `alpha` 0.18 ends at
    // 0.09.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * alpha));
    return colour;
}

} // namespace tarnwick
