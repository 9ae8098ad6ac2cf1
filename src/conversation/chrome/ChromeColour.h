#pragma once

#include <QColor>
#include <QPalette>

namespace tarnwick {

// The desktop's semantic colours, as the conversation surfaces name them. Each resolves from a
// palette, so a theme change reaches whatever resolves it again.
enum class SemanticColour {
    label, // the palette's window text
    secondaryLabel, // window text at 0.55, more where the window needs it for readable text
    tertiaryLabel, // window text at 0.26
    disabledControl, // window text at 0.26, more where the window needs it for a visible edge
    placeholderText, // the palette's, or text at readable opacity where that is too faint
    separator, // the palette's mid tone
    controlAccent, // the palette's highlight
    accentFill, // the highlight, darkened where white text on it would not be readable
    windowBackground,
    textBackground, // the palette's base, behind editable text
    white,
    systemRed,
    systemOrange,
    systemTeal,
    systemGreen,
    systemBlue,
};

// A semantic colour at an extra opacity, such as the label colour at 0.10 for a hover fill.
struct ChromeColour {
    SemanticColour semantic;
    qreal alpha = 1;

    constexpr ChromeColour(SemanticColour semanticColour, qreal opacity = 1) : semantic(semanticColour), alpha(opacity)
    {
    }
    // The colour in the palette's current colour group.
    QColor resolved(const QPalette& palette) const;

    friend constexpr bool operator==(const ChromeColour&, const ChromeColour&) = default;
};

// Whether the palette is a dark theme: its window background is darker than mid grey.
bool isDarkPalette(const QPalette& palette);

} // namespace tarnwick
