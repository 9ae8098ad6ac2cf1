#pragma once

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

#include <cstdint>
#include <optional>

class QWidget;
struct xcb_connection_t;

namespace tarnwick {

// Brings windows to the front. Window managers with focus-stealing prevention let a window take
// the focus only when the request carries the time of a recent user action, so on X11 this watches
// the application's key and button presses (a global shortcut's included, as long as its event
// filter lets the press through) and sends that time with a _NET_ACTIVE_WINDOW request. Elsewhere
// only Qt's own activation runs.
class WindowActivator final : public QAbstractNativeEventFilter {
public:
    // Needs the application object; watches its events from here on.
    WindowActivator();
    ~WindowActivator() override;

    WindowActivator(const WindowActivator&) = delete;
    WindowActivator& operator=(const WindowActivator&) = delete;

    // The X server time of the latest key or button press; none before the first one or off X11.
    std::optional<quint32> userActionTime() const { return m_userActionTime; }

    // Shows the window (restoring it when minimised), raises and activates it; on X11, with a user
    // action seen, also asks the window manager to activate it as a direct user action, as soon as
    // the window is mapped.
    void bringToFront(QWidget& window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_connection_t* m_connection = nullptr;
    std::optional<std::uint8_t> m_inputExtensionOpcode;
    std::optional<quint32> m_userActionTime;
};

} // namespace tarnwick
