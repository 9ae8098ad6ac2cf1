/*
 * Turns a semantic colour into a concrete QColor by reading a palette. The lookup picks a base
 * colour for the semantic, mostly from palette roles, and resolved then scales its alpha by the
 * colour's own factor. Secondary and placeholder texts, disabled controls and the accent fill go
 * through the contrast helpers on the way; the system accents take from the palette only whether
 * it is dark. Nothing is cached, so a new theme shows once a colour is resolved again.
 */
#include "conversation/chrome/ChromeColour.h"

#include "conversation/chrome/Contrast.h"

namespace tarnwick {

namespace {

// Multiplies the alpha instead of replacing it, so a colour that is already translucent keeps its
// share: 0.8 at 0.5 gives 0.4.
QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

// The desktop's fixed accent colours, each with the lighter variant dark themes use.
QColor systemColour(SemanticColour semantic, bool dark)
{
    switch (semantic) {
    case SemanticColour::systemRed:
        return dark ? QColor(0xff, 0x45, 0x3a) : QColor(0xff, 0x3b, 0x30);
    case SemanticColour::systemOrange:
        return dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0xff, 0x95, 0x00);
    case SemanticColour::systemTeal:
        return dark ? QColor(0x40, 0xc8, 0xe0) : QColor(0x30, 0xb0, 0xc7);
    case SemanticColour::systemGreen:
        return dark ? QColor(0x30, 0xd1, 0x58) : QColor(0x34, 0xc7, 0x59);
    // Blue also serves as the default, so a semantic that is not one of the system colours would
    // come out blue; baseColour passes only the five system ones.
    case SemanticColour::systemBlue:
    default:
        return dark ? QColor(0x0a, 0x84, 0xff) : QColor(0x00, 0x7a, 0xff);
    }
}

// Secondary texts stay readable on the window, placeholders on the text field and the window,
// whatever the theme leaves its placeholder colour at. Disabled texts may fade.
QColor readableOn(QColor colour, const QPalette& palette, std::initializer_list<QPalette::ColorRole> backgrounds)
{
    if (palette.currentColorGroup() == QPalette::Disabled)
        return colour;
    // Each pass starts from the opacity the previous one reached and never lowers it, so a later
    // background cannot take away opacity an earlier one needed.
    for (const QPalette::ColorRole background : backgrounds)
        colour = withReadableOpacity(colour, palette.color(background), readableTextContrast);
    return colour;
}

QColor placeholderColour(const QPalette& palette)
{
    const QColor themed = palette.color(QPalette::PlaceholderText);
    // The theme's colour must pass on both backgrounds to be kept. Otherwise it is dropped
    // altogether and a new colour is built from the text colour at half opacity, which in the
    // Disabled group stays at half.
    const bool readable = contrastRatio(themed, palette.color(QPalette::Base)) >= readableTextContrast
        && contrastRatio(themed, palette.color(QPalette::Window)) >= readableTextContrast;
    return readable
        ? themed
        : readableOn(withOpacity(palette.color(QPalette::Text), 0.5), palette, {QPalette::Base, QPalette::Window});
}

QColor baseColour(SemanticColour semantic, const QPalette& palette)
{
    switch (semantic) {
    case SemanticColour::label:
        return palette.color(QPalette::WindowText);
    case SemanticColour::secondaryLabel:
        // Black on white at 0.55 has a contrast of about 4.76 and stays as it is; a paler window
        // text gets more opacity.
        return readableOn(withOpacity(palette.color(QPalette::WindowText), 0.55), palette, {QPalette::Window});
    case SemanticColour::tertiaryLabel:
        return withOpacity(palette.color(QPalette::WindowText), 0.26);
    case SemanticColour::disabledControl:
        // From the active colours: a theme's disabled text colour may be too faint to show at all.
        return withReadableOpacity(withOpacity(palette.color(QPalette::Active, QPalette::WindowText), 0.26),
            palette.color(QPalette::Active, QPalette::Window), controlEdgeContrast);
    case SemanticColour::placeholderText:
        return placeholderColour(palette);
    case SemanticColour::separator:
        return palette.color(QPalette::Mid);
    case SemanticColour::controlAccent:
        return palette.color(QPalette::Highlight);
    case SemanticColour::accentFill:
        return darkenedForWhiteText(palette.color(QPalette::Highlight));
    case SemanticColour::windowBackground:
        return palette.color(QPalette::Window);
    case SemanticColour::textBackground:
        return palette.color(QPalette::Base);
    case SemanticColour::white:
        return QColor(Qt::white);
    case SemanticColour::systemRed:
    case SemanticColour::systemOrange:
    case SemanticColour::systemTeal:
    case SemanticColour::systemGreen:
    case SemanticColour::systemBlue:
        return systemColour(semantic, isDarkPalette(palette));
    }
    // Only a value outside the enum gets here, and it yields an invalid QColor. With no default
    // case in the switch, a compiler can warn when a new enumerator is not handled.
    return {};
}

} // namespace

QColor ChromeColour::resolved(const QPalette& palette) const
{
    // The extra alpha comes after the contrast work, so a readable semantic used with an alpha
    // below 1 may end up under its ratio.
    return withOpacity(baseColour(semantic, palette), alpha);
}

bool isDarkPalette(const QPalette& palette)
{
    // HSL lightness is the mean of the largest and smallest channel: #242424 gives about 0.14 and
    // counts as dark. The window colour is that of the palette's current group.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

} // namespace tarnwick
