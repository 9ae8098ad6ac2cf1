#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>

namespace tarnwick {

// Follows the XEmbed tray manager of the application's X screen: the owner of the
// _NET_SYSTEM_TRAY_S<screen> selection. Looks a few times a second (a query to the X server on
// Qt's own connection, answered at once). Never a host off X11.
class XEmbedTrayWatch final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds lookInterval {400};

    // Looks once at once.
    explicit XEmbedTrayWatch(std::function<void()> onChanged, QObject* parent = nullptr);

    bool hasHost() const { return m_owner != 0; }

private:
    void look();

    std::function<void()> m_onChanged;
    QTimer m_timer;
    std::uint32_t m_selection = 0;
    std::uint32_t m_owner = 0;
};

// The screen number of an X display name (":0.1" is screen 1); 0 without one.
int x11ScreenNumber(const QString& displayName);

} // namespace tarnwick
