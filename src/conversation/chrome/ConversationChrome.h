#pragma once

#include "conversation/chrome/ChromeColour.h"

namespace tarnwick::ConversationChrome {

// Colours of the conversation surfaces.
inline constexpr ChromeColour composerTextColor = SemanticColour::label;
inline constexpr ChromeColour composerPlaceholderTextColor = SemanticColour::placeholderText;
inline constexpr ChromeColour assistantStatusTextColor = SemanticColour::label;
inline constexpr ChromeColour statusBubbleColor {SemanticColour::white, 0.52};

// Flat, slightly translucent fills where the desktop would blur what lies behind.
inline constexpr ChromeColour popoverMaterial {SemanticColour::windowBackground, 0.96};
inline constexpr ChromeColour underWindowBackgroundMaterial {SemanticColour::textBackground, 0.78};

// Sizes in device-independent pixels.
inline constexpr int overlayControlsHeight = 36;
inline constexpr int overlayCloseButtonSize = 16;
inline constexpr qreal overlayCloseSymbolPointSize = 7;
inline constexpr int overlayUtilityButtonSize = 28;
inline constexpr qreal overlayUtilitySymbolPointSize = 14;
inline constexpr qreal overlayUtilityButtonCornerRadius = 7;
inline constexpr qreal composerCornerRadius = 18;
// The overlay's outline: its window's shape and mask and its background's fill.
inline constexpr qreal overlayCornerRadius = 18;

} // namespace tarnwick::ConversationChrome
