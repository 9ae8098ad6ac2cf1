/*
 * Reads the frame extents from a property of the window and, when they are absent and the window
 * is not yet visible, asks the window manager for them and polls the property until they appear or
 * the time limit passes. windowFrameExtents() drives these steps, converts what was found to
 * device-independent pixels, and returns Qt's frameMargins() when no extents result. Polling
 * sleeps on the calling thread, so a call can block it for about answerLimit.
 */
#include "platform/activation/WindowFrameExtents.h"

#include "platform/x11/X11Connection.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// A window manager answers at once; one that claims the request and never answers costs no more.
constexpr auto answerLimit = 250ms;
constexpr auto pollInterval = 5ms;

// left, right, top, bottom in the server's pixels, as the property holds them.
std::optional<std::array<std::uint32_t, 4>> readExtents(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extentsAtom)
{
    const auto reply = ownedReply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // At most four 32-bit items are requested, so a length other than 16 bytes means fewer than
    // four values, and the property counts as absent.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::array<std::uint32_t, 4> {values[0], values[1], values[2], values[3]};
}

// Whether a window manager runs and lists `atom` among what it supports.
bool windowManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom)
{
    const xcb_atom_t supported = internAtom(connection, "_NET_SUPPORTED");
    const auto reply = ownedReply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    // A property that does not exist comes back with format 0, so a root without the list supports
    // nothing.
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 40 bytes hold 10 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, atom) != atoms + count;
}

void requestExtents(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t requestAtom)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = requestAtom;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

std::optional<std::array<std::uint32_t, 4>> awaitExtents(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extentsAtom)
{
    const QDeadlineTimer deadline(answerLimit);
    while (true) {
        // Read before the deadline is tested, so an answer that arrives during the last sleep is
        // still found.
        if (auto extents = readExtents(connection, window, extentsAtom))
            return extents;
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(static_cast<unsigned long>(pollInterval.count()));
    }
}

// Server pixels to the window's own, never less than they cover.
int toWindowPixels(std::uint32_t pixels, qreal ratio)
{
    // Rounds up: 37 server pixels at a ratio of 1.5 are 24.67 and become 25.
    return static_cast<int>(std::ceil(pixels / ratio));
}

} // namespace

QMargins windowFrameExtents(QWindow& window)
{
    xcb_connection_t* connection = qtX11Connection();
    // winId() creates the native window if there is none; it precedes the connection test, so this
    // happens off X11 too.
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (connection == nullptr)
        return window.frameMargins();
    const xcb_atom_t extentsAtom = internAtom(connection, "_NET_FRAME_EXTENTS");
    if (extentsAtom == XCB_ATOM_NONE)
        return window.frameMargins();
    std::optional<std::array<std::uint32_t, 4>> extents = readExtents(connection, id, extentsAtom);
    if (!extents && !window.isVisible()) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_atom_t requestAtom = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
        if (requestAtom != XCB_ATOM_NONE && windowManagerSupports(connection, root, requestAtom)) {
            requestExtents(connection, root, id, requestAtom);
            extents = awaitExtents(connection, id, extentsAtom);
        }
    }
    if (!extents)
        return window.frameMargins();
    const qreal ratio = window.devicePixelRatio();
    const auto [left, right, top, bottom] = *extents;
    // QMargins takes left, top, right, bottom, while the property holds left, right, top, bottom.
    return {toWindowPixels(left, ratio), toWindowPixels(top, ratio), toWindowPixels(right, ratio),
        toWindowPixels(bottom, ratio)};
}

} // namespace tarnwick
