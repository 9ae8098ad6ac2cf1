#pragma once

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

    // `content`: the text's laid-out height with the view's insets, rounded up.
    static ComposerHeights forContent(int content, bool showsQuickActionChip);

    friend bool operator==(const ComposerHeights&, const ComposerHeights&) = default;
};

} // namespace tarnwick
