#pragma once

#include <limits>

namespace tarnwick {

// The composer's heights for the height its text needs, in pixels: the text grows between one line
// and its maximum and scrolls beyond; the chip of a chosen quick action sits above it.
struct ComposerHeights {
    static constexpr int minimumInput = 28;
    static constexpr int maximumInput = 180;
    // The chrome's padding around the row of text and buttons.
    static constexpr int chromePadding = 20;
    static constexpr int chipHeight = 26;
    static constexpr int columnSpacing = 8;

    int input = minimumInput;
    int chrome = minimumInput + chromePadding;
    bool showsScrollBar = false;

    // `content`: the text's laid-out height with the view's insets, rounded up. `maximumChrome`:
    // the most the chrome may take in a small window; the text's maximum shrinks for it, never
    // below one line.
    static ComposerHeights forContent(
        int content, bool showsQuickActionChip, int maximumChrome = std::numeric_limits<int>::max());

    friend bool operator==(const ComposerHeights&, const ComposerHeights&) = default;
};

} // namespace tarnwick
