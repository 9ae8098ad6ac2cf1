#pragma once

#include "model/TarnwickHotKey.h"

#include <QString>

#include <optional>

namespace tarnwick {

// A stored shortcut as a trigger in the shortcut format the GlobalShortcuts portal takes
// ("CTRL+SHIFT+2", "CTRL+SHIFT+space": modifier names, then the key's XKB name); nothing for a key
// without a name.
std::optional<QString> portalTrigger(const TarnwickHotKey& hotKey);

// Whether the trigger a desktop describes (in its own words, such as "Shift+Ctrl+2" or
// "Control+Shift+Space") is the stored shortcut.
bool triggerDescribesHotKey(const QString& triggerDescription, const TarnwickHotKey& hotKey);

} // namespace tarnwick
