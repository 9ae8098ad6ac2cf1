#pragma once

#include <Qt>

class QWidget;

namespace test {

// Presses and releases `key` with `modifiers` on `widget` as an X11 keyboard delivers them: no
// separate presses of the modifier keys, and with Ctrl a letter arrives as its control character.
void pressChord(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers);

} // namespace test
