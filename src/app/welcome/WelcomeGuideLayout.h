#pragma once

#include <QSize>

namespace tarnwick::WelcomeGuideLayout {

// The panel's size; it grows wider only when a card needs more than `minimumCardWidth`.
constexpr QSize windowSize(400, 388);
constexpr int horizontalInset = 44;
constexpr int topInset = 28;
constexpr int bottomInset = 24;
constexpr int minimumCardWidth = 312;
constexpr int shortcutCardHeight = 54;
constexpr int permissionCardHeight = 78;
constexpr QSize primaryButtonSize(156, 38);
constexpr QSize rowButtonSize(82, 32);

constexpr int cornerRadius = 24;
constexpr int closeButtonSide = 22;
constexpr int closeButtonInset = 16;

constexpr int iconBoxSide = 40;
constexpr int keycapSpacing = 6;
constexpr int keycapHeight = 34;
constexpr int narrowKeycapWidth = 34;
constexpr int wideKeycapWidth = 58;
constexpr int keycapLabelPixelSize = 13;

// The shortcut row: insets, icon box, title, flexible space, keycaps.
constexpr int shortcutRowSideInset = 10;
constexpr int shortcutRowVerticalInset = 7;
constexpr int shortcutRowSpacing = 10;
// The capability row: insets, icon box, texts, flexible space, button.
constexpr int capabilityRowSideInset = 12;
constexpr int capabilityRowVerticalInset = 10;
constexpr int capabilityRowSpacing = 12;

} // namespace tarnwick::WelcomeGuideLayout
