/*
 * Splits the composer's height between the text and the chrome around it.
 */
#include "conversation/composer/ComposerHeights.h"

#include <algorithm>

namespace tarnwick {

ComposerHeights ComposerHeights::forContent(int content, bool showsQuickActionChip, int maximumChrome)
{
    const int around = chromePadding + (showsQuickActionChip ? chipHeight + columnSpacing : 0);
    // With the chip and a maximum of 100, 54 lies around the text and 46 is left: content of 60
    // scrolls.
    const int limit = std::clamp(maximumChrome - around, minimumInput, maximumInput);
    ComposerHeights heights;
    heights.input = std::clamp(content, minimumInput, limit);
    heights.chrome = heights.input + around;
    heights.showsScrollBar = content > limit;
    return heights;
}

} // namespace tarnwick
