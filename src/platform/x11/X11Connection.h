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
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};

// An owned xcb reply (or malloc'd list); null when the request failed.
template <typename Reply> using XcbReply = std::unique_ptr<Reply, XcbFree>;

template <typename Reply> XcbReply<Reply> ownedReply(Reply* reply)
{
    return XcbReply<Reply>(reply);
}

} // namespace tarnwick
