#pragma once

#include <QtGlobal>

#include <xcb/xcb.h>

#include <ostream>

namespace tarnwick::test {

// Another program on the X server, with a connection of its own, that can try to take key grabs.
class OtherXClient {
public:
    OtherXClient();
    ~OtherXClient();
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    // Grabs the key with exactly these modifiers on the root window; false when the server refuses.
    bool grabKey(xcb_keycode_t keycode, quint16 modifiers);
    void ungrabKey(xcb_keycode_t keycode, quint16 modifiers);

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
};

// The X server's current state of the Caps Lock and Num Lock modifiers, switched with key presses.
struct LockState {
    bool capsLock = false;
    bool numLock = false;
};
void PrintTo(LockState state, std::ostream* out);
LockState currentLockState();
// Presses the lock keys that are needed to reach `state`; true when it was reached.
bool setLockState(LockState state);

} // namespace tarnwick::test
