/*
 * Builds the composer's texts from the capture shortcut and the purpose. The purpose picks the
 * placeholder and its accessibility value; the shortcut help and tooltip come out the same for
 * each purpose.
 */
#include "conversation/composer/ComposerTexts.h"

using namespace Qt::StringLiterals;

namespace tarnwick {

ComposerTexts ComposerTexts::make(const TarnwickHotKey& captureShortcut, ComposerPurpose purpose)
{
    // Two forms of one shortcut: the displayed one goes into the placeholder and tooltip, the
    // described one into the texts for accessibility. A new text has to pick the form that suits
    // how it is read.
    const QString shown = captureShortcut.displayString();
    const QString spoken = captureShortcut.accessibilityDescription();
    ComposerTexts texts;
    switch (purpose) {
    case ComposerPurpose::question:
        // Short enough for the overlay's composer; the tooltip and the spoken text say it in full.
        texts.placeholder = u"Ask anything \u00b7 Screenshot: %1"_s.arg(shown);
        texts.placeholderAccessibilityValue = u"Ask anything. %1 attaches screenshot."_s.arg(spoken);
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
    // Set after the switch because no purpose changes it.
    texts.shortcutHelp = u"%1 attaches screenshot. Return sends. Shift Return inserts a newline."_s.arg(spoken);
    texts.shortcutTooltip
        = u"%1 to attach screenshot \u00b7 Return to send \u00b7 Shift Return for newline"_s.arg(shown);
    return texts;
}

} // namespace tarnwick
