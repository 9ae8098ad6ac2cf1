#include "conversation/composer/ComposerHeights.h"

#include <algorithm>

namespace tarnwick {

ComposerHeights ComposerHeights::forContent(int content, bool showsQuickActionChip)
{
    ComposerHeights heights;
    heights.input = std::clamp(content, minimumInput, maximumInput);
    heights.chrome = heights.input + chromePadding + (showsQuickActionChip ? chipHeight + columnSpacing : 0);
    heights.showsScrollBar = content > maximumInput;
    return heights;
}

} // namespace tarnwick
