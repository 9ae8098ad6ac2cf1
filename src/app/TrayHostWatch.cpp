/*
 * Merges the change reports of two tray watches into one callback.
 */
#include "app/TrayHostWatch.h"

#include "support/RunCallback.h"

namespace tarnwick {

TrayHostWatch::TrayHostWatch(const QDBusConnection& connection)
    : m_statusNotifier(connection, [this] { changed(); }),
      m_xEmbed([this] { changed(); })
{
}

// Can run while m_xEmbed is still being constructed; m_onHostsChanged is declared before it, so it
// exists by then, though empty.
void TrayHostWatch::changed()
{
    runCallback(m_onHostsChanged);
}

} // namespace tarnwick
