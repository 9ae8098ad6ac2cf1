/*
 * Derives the secondary and error text colours from the palette passed in, so both follow light
 * and dark themes.
 */
#include "app/settings/SettingsColours.h"

namespace tarnwick {

QColor secondaryLabelColour(const QPalette& palette)
{
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(0.55F);
    return colour;
}

QColor errorTextColour(const QPalette& palette)
{
    const bool darkWindow = palette.color(QPalette::Window).lightnessF() < 0.5F;
    return darkWindow ? QColor(0xff, 0x69, 0x61) : QColor(0xd7, 0x00, 0x15);
}

} // namespace tarnwick
