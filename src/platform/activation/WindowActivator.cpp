/*
 * Remembers the server time of the latest press that reaches the native event filter and uses it
 * when a window is brought to the front. bringToFront() runs Qt's own activation first, then sends
 * the window manager a request with that time: at once for a window already shown or exposed,
 * otherwise through a one-shot filter that waits for the window's first exposure. Without an X11
 * connection no native filter is installed, no time is stored and only the Qt calls take effect.
 */
#include "platform/activation/WindowActivator.h"

#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

namespace tarnwick {
namespace {

// Source indication of a request that comes from a direct user action (EWMH).
constexpr std::uint32_t directUserAction = 2;

// X Input 2 event types that start a user action.
constexpr std::uint16_t inputKeyPress = 2;
constexpr std::uint16_t inputButtonPress = 4;
constexpr std::uint16_t inputTouchBegin = 18;

// The head of every X Input 2 device event, as the protocol lays it out.
struct InputDeviceEventHead {
    // Filled by copying raw event bytes, so order and widths must stay as they are: 1 + 1 + 2 + 4
    // + 2 + 2 + 4 = 16 bytes, with no padding.
    std::uint8_t responseType;
    std::uint8_t extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t eventType;
    std::uint16_t deviceID;
    std::uint32_t time;
};

std::optional<std::uint8_t> inputExtensionOpcode(xcb_connection_t* connection)
{
    constexpr char name[] = "XInputExtension";
    // sizeof counts the terminating zero, which the protocol's name length leaves out: 16 - 1 =
    // 15.
    const auto reply = ownedReply(
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr));
    if (!reply || reply->present == 0)
        return std::nullopt;
    return reply->major_opcode;
}

void requestActivation(xcb_connection_t* connection, xcb_window_t window, xcb_timestamp_t time)
{
    // The geometry is needed only for the window's root, to which the message must be sent.
    const auto geometry = ownedReply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const xcb_atom_t atom = internAtom(connection, "_NET_ACTIVE_WINDOW");
    if (!geometry || atom == XCB_ATOM_NONE)
        return;
    const QWindow* focused = QGuiApplication::focusWindow();
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom;
    event.data.data32[0] = directUserAction;
    event.data.data32[1] = time;
    event.data.data32[2]
        = focused != nullptr ? static_cast<std::uint32_t>(focused->winId()) : std::uint32_t {XCB_WINDOW_NONE};
    xcb_send_event(connection, 0, geometry->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    // Nothing here waits for a reply, so without a flush the request could stay in the output
    // buffer.
    xcb_flush(connection);
}

// Waits until a window that was just shown is mapped (the window manager manages it only then) and
// sends the request once; gives up when the window is hidden first.
class ActivationOnExpose final : public QObject {
public:
    ActivationOnExpose(QWindow& window, xcb_connection_t* connection, xcb_timestamp_t time)
        : QObject(&window),
          m_connection(connection),
          m_time(time)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWindow*>(watched);
        // Qt also sends Expose when a window stops being exposed, hence the second test.
        if (event->type() == QEvent::Expose && window->isExposed()) {
            requestActivation(m_connection, static_cast<xcb_window_t>(window->winId()), m_time);
            finish(*window);
        } else if (event->type() == QEvent::Hide) {
            finish(*window);
        }
        return false;
    }

private:
    void finish(QWindow& window)
    {
        // Removed at once so that a further Expose sends no second request; deletion is deferred
        // because eventFilter() of this object is still running.
        window.removeEventFilter(this);
        deleteLater();
    }

    xcb_connection_t* m_connection;
    xcb_timestamp_t m_time;
};

} // namespace

WindowActivator::WindowActivator()
{
    m_connection = qtX11Connection();
    if (m_connection == nullptr)
        return;
    m_inputExtensionOpcode = inputExtensionOpcode(m_connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowActivator::~WindowActivator()
{
    if (m_connection != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void WindowActivator::bringToFront(QWidget& window)
{
    // Must be read before show(), which makes it true for any window, so that the wait for mapping
    // would be skipped.
    const bool wasMapped = window.isVisible();
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
    if (m_connection == nullptr || !m_userActionTime)
        return;
    QWindow* handle = window.windowHandle();
    if (handle == nullptr)
        return;
    if (wasMapped || handle->isExposed())
        requestActivation(m_connection, static_cast<xcb_window_t>(handle->winId()), *m_userActionTime);
    else
        new ActivationOnExpose(*handle, m_connection, *m_userActionTime);
}

bool WindowActivator::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masked off, 0x82 counts as 2, a key press.
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_BUTTON_PRESS:
        // Key and button events share their layout.
        m_userActionTime = static_cast<const xcb_key_press_event_t*>(message)->time;
        break;
    case XCB_GE_GENERIC: {
        InputDeviceEventHead head {};
        std::memcpy(&head, message, sizeof head);
        // The server assigns extension opcodes at run time, and other extensions send generic
        // events too, so the event type means something only once the opcode matches.
        if (m_inputExtensionOpcode && head.extension == *m_inputExtensionOpcode
            && (head.eventType == inputKeyPress || head.eventType == inputButtonPress
                || head.eventType == inputTouchBegin))
            m_userActionTime = head.time;
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace tarnwick
