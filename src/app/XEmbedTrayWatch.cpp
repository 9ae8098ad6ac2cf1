/*
 * Polls the X server for the owner of the tray selection and reports when it differs from the last
 * one seen. The constructor builds the selection's name from the screen number, starts the timer
 * and looks once. Without an X connection or an atom the timer never starts, and the owner stays
 * 0.
 */
#include "app/XEmbedTrayWatch.h"

#include "platform/x11/X11Connection.h"
#include "support/RunCallback.h"

namespace tarnwick {

// Takes the second dot-separated field after the last colon: "host:0.1" leaves "0.1" and gives 1,
// while ":0" has no such field, so the conversion fails and gives 0.
int x11ScreenNumber(const QString& displayName)
{
    const QString afterColon = displayName.section(u':', -1);
    bool ok = false;
    const int screen = afterColon.section(u'.', 1, 1).toInt(&ok);
    return ok && screen >= 0 ? screen : 0;
}

XEmbedTrayWatch::XEmbedTrayWatch(std::function<void()> onChanged, QObject* parent)
    : QObject(parent),
      m_onChanged(std::move(onChanged))
{
    xcb_connection_t* connection = qtX11Connection();
    if (connection == nullptr)
        return;
    const QByteArray name = QByteArrayLiteral("_NET_SYSTEM_TRAY_S")
        + QByteArray::number(x11ScreenNumber(qEnvironmentVariable("DISPLAY")));
    // The 0 (only_if_exists) has the server create the atom if needed, so a tray manager that
    // starts later is still found.
    const auto atom = ownedReply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr));
    if (!atom)
        return;
    m_selection = atom->atom;
    connect(&m_timer, &QTimer::timeout, this, &XEmbedTrayWatch::look);
    m_timer.start(lookInterval);
    // May run onChanged before the constructor has returned.
    look();
}

void XEmbedTrayWatch::look()
{
    xcb_connection_t* connection = qtX11Connection();
    if (connection == nullptr)
        return;
    const auto reply = ownedReply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr));
    // A failed query counts as no owner, so hasHost() is false until a later look succeeds.
    const std::uint32_t owner = reply ? reply->owner : 0;
    if (owner == m_owner)
        return;
    // A new owner is a restarted tray manager, which knows no icon yet.
    m_owner = owner;
    runCallback(m_onChanged);
}

} // namespace tarnwick
