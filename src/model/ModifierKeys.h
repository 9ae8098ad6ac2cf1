#pragma once

namespace tarnwick {

// Whether Qt's key is a modifier or lock key (Shift, Ctrl, Super, Alt, AltGr, Caps Lock, Num Lock
// and the like): X11 delivers each as a key press of its own, and none makes a shortcut alone.
bool isModifierOrLockKey(int qtKey);

} // namespace tarnwick
