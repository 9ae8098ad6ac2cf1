#include "conversation/composer/ComposerTexts.h"

using namespace Qt::StringLiterals;

namespace tarnwick {

ComposerTexts ComposerTexts::make(const TarnwickHotKey& captureShortcut, ComposerPurpose purpose)
{
    const QString shown = captureShortcut.displayString();
    const QString spoken = captureShortcut.accessibilityDescription();
    ComposerTexts texts;
    switch (purpose) {
    case ComposerPurpose::question:
        // Short enough for the overlay's composer; the tooltip and the spoken text say it in full.
        texts.placeholder = u"Ask anything \u00b7 Screenshot: "_s + shown;
        texts.placeholderAccessibilityValue = u"Ask anything. "_s + spoken + u" attaches screenshot."_s;
        break;
    case ComposerPurpose::quickActionInstructions:
        texts.placeholder = u"Add instructions, optional"_s;
        texts.placeholderAccessibilityValue = u"Add optional instructions for the selected quick action."_s;
        break;
    case ComposerPurpose::quickActionTarget:
        texts.placeholder = u"Add text to process"_s;
        texts.placeholderAccessibilityValue = u"Add text for the selected quick action to process."_s;
        break;
    }
    texts.shortcutHelp = spoken + u" attaches screenshot. Return sends. Shift Return inserts a newline."_s;
    texts.shortcutTooltip = shown + u" to attach screenshot \u00b7 Return to send \u00b7 Shift Return for newline"_s;
    return texts;
}

} // namespace tarnwick
