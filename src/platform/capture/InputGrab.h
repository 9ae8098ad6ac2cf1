#pragma once

#include <cstdint>

class QWindow;
struct xcb_connection_t;

namespace tarnwick {

// Active X11 grabs of the keyboard and the pointer for one window, each checked against the
// server's answer: Qt's own pointer grab reports success even when another client holds the pointer.
class InputGrab {
public:
    explicit InputGrab(QWindow& window);
    ~InputGrab();
    InputGrab(const InputGrab&) = delete;
    InputGrab& operator=(const InputGrab&) = delete;

    // Takes whatever is not held yet; true once both are held.
    bool take();
    void release();

private:
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_window = 0; // an xcb_window_t; 0 is XCB_NONE
    bool m_keyboard = false;
    bool m_pointer = false;
};

} // namespace tarnwick
