/*
 * Gives X11 tests a second client whose key grabs compete with those of the program under test,
 * and reads and switches the server's lock modifiers. Grabs go through a connection opened here,
 * while the lock state is read over Qt's connection and changed with simulated key presses. Grab
 * and ungrab requests are checked, so each has taken effect on the server when its call returns.
 */
#include "platform/hotkeys/OtherXClient.h"

#include "platform/hotkeys/X11ModifierMasks.h"
#include "support/Xdotool.h"

#include <QGuiApplication>

#include <cstdlib>

namespace tarnwick::test {
namespace {

xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

OtherXClient::OtherXClient() : m_connection(xcb_connect(nullptr, nullptr))
{
    // xcb_connect gives a connection object even when it fails; m_root then stays XCB_NONE and the
    // destructor still has to disconnect.
    if (!xcb_connection_has_error(m_connection))
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

OtherXClient::~OtherXClient()
{
    xcb_disconnect(m_connection);
}

bool OtherXClient::grabKey(xcb_keycode_t keycode, quint16 modifiers)
{
    xcb_generic_error_t* error = xcb_request_check(m_connection,
        xcb_grab_key_checked(m_connection, 0, m_root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(error);
    return error == nullptr;
}

void OtherXClient::ungrabKey(xcb_keycode_t keycode, quint16 modifiers)
{
    std::free(xcb_request_check(m_connection, xcb_ungrab_key_checked(m_connection, keycode, m_root, modifiers)));
}

void PrintTo(LockState state, std::ostream* out)
{
    *out << "Caps Lock " << (state.capsLock ? "on" : "off") << ", Num Lock " << (state.numLock ? "on" : "off");
}

LockState currentLockState()
{
    xcb_connection_t* connection = qtConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const quint16 numLock = readModifierMasks(connection).numLock;
    xcb_query_pointer_reply_t* pointer
        = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    const quint16 mask = pointer ? pointer->mask : 0;
    std::free(pointer);
    // Num Lock has no fixed modifier bit, so its mask comes from the server's mapping; a mask of 0
    // counts as off.
    return {(mask & XCB_MOD_MASK_LOCK) != 0, numLock != 0 && (mask & numLock) != 0};
}

bool setLockState(LockState state)
{
    const LockState current = currentLockState();
    // A press toggles its lock, so it is sent only where the state differs.
    if (current.capsLock != state.capsLock)
        xdotool(QStringLiteral("key Caps_Lock"));
    if (current.numLock != state.numLock)
        xdotool(QStringLiteral("key Num_Lock"));
    const LockState reached = currentLockState();
    return reached.capsLock == state.capsLock && reached.numLock == state.numLock;
}

} // namespace tarnwick::test
