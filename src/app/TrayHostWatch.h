#pragma once

#include "app/StatusNotifierHostWatch.h"
#include "app/TrayHostWatching.h"
#include "app/XEmbedTrayWatch.h"

#include <QObject>

namespace tarnwick {

// The application's own watch for a tray host of either kind: a StatusNotifier host on the
// session bus, or an XEmbed tray manager on the X screen. Qt is not asked: it decides once,
// at its first look, whether a StatusNotifier host exists, and keeps that answer.
class TrayHostWatch final : public QObject, public TrayHostWatching {
    Q_OBJECT

public:
    explicit TrayHostWatch(const QDBusConnection& connection);

    bool hasHost() const override { return m_statusNotifier.hasHost() || m_xEmbed.hasHost(); }
    void setOnHostsChanged(std::function<void()> onHostsChanged) override
    {
        m_onHostsChanged = std::move(onHostsChanged);
    }

private:
    void changed();

    std::function<void()> m_onHostsChanged;
    StatusNotifierHostWatch m_statusNotifier;
    XEmbedTrayWatch m_xEmbed;
};

} // namespace tarnwick
