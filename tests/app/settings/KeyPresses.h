#pragma once

#include <QString>
#include <Qt>

namespace tarnwick::test {

// X keycodes (evdev scancode + 8) of the keys the tests press.
namespace xkey {
constexpr quint32 escape = 9;
constexpr quint32 digit3 = 12;
constexpr quint32 tab = 23;
constexpr quint32 q = 24;
constexpr quint32 w = 25;
constexpr quint32 y = 29;
constexpr quint32 leftControl = 37;
constexpr quint32 k = 45;
constexpr quint32 comma = 59;
constexpr quint32 f1 = 67;
} // namespace xkey

// Presses and releases a key on the focused widget the way a keyboard does: the shortcut override
// (and the shortcuts of the window and the application) first, then the key press carrying the
// physical key's X keycode.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 xKeycode);

} // namespace tarnwick::test
