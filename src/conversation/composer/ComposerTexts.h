#pragma once

#include "model/TarnwickHotKey.h"

#include <QString>

namespace tarnwick {

// What the composer's text will be used for.
enum class ComposerPurpose {
    question, // no quick action chosen
    quickActionInstructions, // a quick action on the conversation's attachments
    quickActionTarget, // a quick action on the typed text itself
};

// The composer's placeholder, tooltip and accessibility texts, which name the capture shortcut.
struct ComposerTexts {
    QString placeholder;
    QString placeholderAccessibilityValue;
    QString shortcutHelp;
    QString shortcutTooltip;

    static ComposerTexts make(const TarnwickHotKey& captureShortcut, ComposerPurpose purpose);

    friend bool operator==(const ComposerTexts&, const ComposerTexts&) = default;
};

} // namespace tarnwick
