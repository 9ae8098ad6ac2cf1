/*
 * Fetches the server's bitmap of pressed keys and tests a single bit: keycode 38 is bit 6 of byte
 * 4.
 */
#include "platform/hotkeys/X11KeyboardState.h"

#include "platform/x11/X11Connection.h"

namespace tarnwick {

std::optional<bool> isX11KeyDown(quint32 xKeycode)
{
    xcb_connection_t* connection = qtX11Connection();
    // The bitmap has 32 bytes, which makes 255 the last valid index.
    if (!connection || xKeycode > 255)
        return std::nullopt;
    const auto reply = ownedReply(xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
    if (!reply)
        return std::nullopt;
    // One bit per keycode, eight keycodes a byte.
    return (reply->keys[xKeycode / 8] >> (xKeycode % 8) & 1) != 0;
}

} // namespace tarnwick
