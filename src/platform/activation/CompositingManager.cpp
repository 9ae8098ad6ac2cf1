#include "platform/activation/CompositingManager.h"

#include "platform/x11/X11Connection.h"

namespace tarnwick {

bool isCompositingManagerRunning()
{
    xcb_connection_t* connection = qtX11Connection();
    if (connection == nullptr)
        return false;
    constexpr char name[] = "_NET_WM_CM_S0";
    const XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr));
    if (!atom)
        return false;
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace tarnwick
