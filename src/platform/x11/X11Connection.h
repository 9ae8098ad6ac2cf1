#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tarnwick {

// Qt's own X connection, or null when the application does not run on X.
inline xcb_connection_t* qtX11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Frees what xcb hands over with malloc: replies, and the lists some calls return.
struct XCBFree {
    void operator()(void* pointer) const { std::free(pointer); }
};

// An owned xcb reply (or malloc'd list); null when the request failed.
template <typename Reply> using XCBReply = std::unique_ptr<Reply, XCBFree>;

template <typename Reply> XCBReply<Reply> ownedReply(Reply* reply)
{
    return XCBReply<Reply>(reply);
}

// The atom of `name`, or XCB_ATOM_NONE when the server gave none.
template <std::size_t size> xcb_atom_t internAtom(xcb_connection_t* connection, const char (&name)[size])
{
    const auto reply
        = ownedReply(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, size - 1, name), nullptr));
    return reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
}

} // namespace tarnwick
