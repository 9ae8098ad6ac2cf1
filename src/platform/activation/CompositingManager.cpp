/*
 * Asks the X server who owns the compositing selection of screen 0; a missing connection, atom,
 * reply or owner each means that no compositing manager runs.
 */
#include "platform/activation/CompositingManager.h"

#include "platform/x11/X11Connection.h"

namespace tarnwick {

bool isCompositingManagerRunning()
{
    xcb_connection_t* connection = qtX11Connection();
    if (connection == nullptr)
        return false;
    const xcb_atom_t atom = internAtom(connection, "_NET_WM_CM_S0");
    if (atom == XCB_ATOM_NONE)
        return false;
    const auto owner
        = ownedReply(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace tarnwick
