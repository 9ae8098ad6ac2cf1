#pragma once

#include <QtGlobal>

#include <optional>
#include <span>

namespace tarnwick {

// Stored shortcuts keep Carbon's virtual key codes; on Linux they translate by physical key
// position to evdev scancodes (an X keycode is the scancode plus 8), so a shortcut does not depend
// on the keyboard layout. Modifier keys map by the modifier they stand for (Command is Ctrl,
// Control is Super, Option is Alt); right Ctrl has no Carbon counterpart among the modifier-only
// keys and is left out.
struct CarbonEvdevKey {
    quint32 carbonKeyCode;
    quint32 evdevScancode;
};

std::span<const CarbonEvdevKey> carbonEvdevKeyTable();

std::optional<quint32> evdevScancodeForCarbonKeyCode(quint32 carbonKeyCode);
std::optional<quint32> carbonKeyCodeForEvdevScancode(quint32 evdevScancode);
// The key of an X keycode, as key events report it in their native scan code.
std::optional<quint32> carbonKeyCodeForXKeycode(quint32 xKeycode);
std::optional<quint32> xKeycodeForCarbonKeyCode(quint32 carbonKeyCode);

} // namespace tarnwick
