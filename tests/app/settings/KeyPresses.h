#pragma once

#include "support/XKeycodes.h"

#include <QString>
#include <Qt>

namespace tarnwick::test {

// Presses and releases a key on the focused widget the way a keyboard does: the shortcut override
// (and the shortcuts of the window and the application) first, then the key press carrying the
// physical key's X keycode.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 xKeycode);

} // namespace tarnwick::test
