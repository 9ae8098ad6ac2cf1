/*
 * Holds the keyboard and pointer for one window through direct X11 requests. Two flags record
 * which grab the server has granted; take() asks for what is missing and release() gives back what
 * is held, so both can be called repeatedly.
 */
#include "platform/capture/InputGrab.h"

#include "platform/x11/X11Connection.h"

#include <QWindow>

namespace tarnwick {
namespace {

constexpr uint16_t pointerEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
    | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;

// A missing reply counts as a refusal, just like any status other than success.
template <typename Reply> bool granted(Reply* reply)
{
    const auto owned = ownedReply(reply);
    return owned && owned->status == XCB_GRAB_STATUS_SUCCESS;
}

} // namespace

InputGrab::InputGrab(QWindow& window)
{
    // Without an X11 connection the pointer stays null and take() reports false.
    m_connection = qtX11Connection();
    m_window = static_cast<xcb_window_t>(window.winId());
}

InputGrab::~InputGrab()
{
    release();
}

bool InputGrab::take()
{
    if (!m_connection)
        return false;
    // A keyboard grab won on an earlier attempt is kept while the pointer is still being retried,
    // and the other way round.
    if (!m_keyboard) {
        m_keyboard = granted(xcb_grab_keyboard_reply(m_connection,
            xcb_grab_keyboard(m_connection, 0, m_window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
    }
    if (!m_pointer) {
        // No cursor of its own: the windows' crosshair shows.
        m_pointer = granted(xcb_grab_pointer_reply(m_connection,
            xcb_grab_pointer(m_connection, 0, m_window, pointerEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr));
    }
    return m_keyboard && m_pointer;
}

void InputGrab::release()
{
    if (m_keyboard)
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    if (m_pointer)
        xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
    // xcb buffers requests, so without the flush the ungrabs could stay unsent while the program
    // goes on to encode the image.
    if (m_keyboard || m_pointer)
        xcb_flush(m_connection);
    // Cleared flags make the destructor's call do nothing after an explicit release.
    m_keyboard = false;
    m_pointer = false;
}

} // namespace tarnwick
