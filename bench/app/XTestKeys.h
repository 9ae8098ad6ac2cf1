#pragma once

// Key presses sent through the X server's XTEST extension on a plain xcb connection, so that a
// benchmark knows to the microsecond when the server received them.
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace bench {

// Keycodes of the session's X server (Xvfb's default map).
constexpr xcb_keycode_t controlKeycode = 37;
constexpr xcb_keycode_t shiftKeycode = 50;
constexpr xcb_keycode_t spaceKeycode = 65;

inline void sendFakeKey(xcb_connection_t* connection, xcb_keycode_t keycode, bool press)
{
    static xcb_extension_t xtest {"XTEST", 0};
    constexpr uint8_t fakeInputRequest = 2;
    // The FakeInput request after its opcodes and length, which xcb fills in.
    struct Request {
        uint8_t majorOpcode = 0;
        uint8_t minorOpcode = 0;
        uint16_t length = 0;
        uint8_t type = 0;
        uint8_t detail = 0;
        uint8_t pad0[2] {};
        uint32_t time = XCB_CURRENT_TIME;
        xcb_window_t root = XCB_NONE;
        uint8_t pad1[8] {};
        int16_t rootX = 0;
        int16_t rootY = 0;
        uint8_t pad2[7] {};
        uint8_t deviceID = 0;
    };
    static_assert(sizeof(Request) == 36);
    Request request;
    request.type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    request.detail = keycode;
    static const xcb_protocol_request_t protocol {2, &xtest, fakeInputRequest, 1};
    iovec parts[4] {};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof(request);
    xcb_send_request(connection, 0, parts + 2, &protocol);
}

// Presses the keys in order and releases them in reverse, as a hand on a keyboard would.
inline void pressChord(xcb_connection_t* connection, std::initializer_list<xcb_keycode_t> keys)
{
    for (const xcb_keycode_t key : keys)
        sendFakeKey(connection, key, true);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        sendFakeKey(connection, *key, false);
    xcb_flush(connection);
}

} // namespace bench
