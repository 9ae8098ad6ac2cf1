#pragma once

#include <QtGlobal>

#include <xcb/xcb.h>

namespace tarnwick {

// The modifier bits that the server's modifier map gives to Num Lock, Alt and Super. Num Lock has
// none when no key carries it; Alt and Super fall back to the usual Mod1 and Mod4.
struct X11ModifierMasks {
    quint16 numLock = 0;
    quint16 alt = XCB_MOD_MASK_1;
    quint16 super = XCB_MOD_MASK_4;
};

// Asks the server (two round trips).
X11ModifierMasks readModifierMasks(xcb_connection_t* connection);

} // namespace tarnwick
