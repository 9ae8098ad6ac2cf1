/*
 * Names physical key positions as compile-time constants; the letter and punctuation names fit a
 * US-style layout, since the active X keymap decides which symbol a keycode yields.
 */
#pragma once

#include <QtGlobal>

// X keycodes (evdev scancode + 8) of the keys tests press.
namespace tarnwick::test::xkey {

constexpr quint32 escape = 9;
// Evdev numbers this key 3, so 3 + 8 = 11.
constexpr quint32 digit2 = 11;
constexpr quint32 digit3 = 12;
constexpr quint32 tab = 23;
constexpr quint32 q = 24;
constexpr quint32 w = 25;
constexpr quint32 y = 29;
constexpr quint32 returnKey = 36;
constexpr quint32 leftControl = 37;
constexpr quint32 a = 38;
constexpr quint32 k = 45;
constexpr quint32 comma = 59;
constexpr quint32 leftShift = 50;
constexpr quint32 rightShift = 62;
constexpr quint32 leftAlt = 64;
constexpr quint32 space = 65;
constexpr quint32 capsLock = 66;
constexpr quint32 f1 = 67;
constexpr quint32 rightControl = 105;
constexpr quint32 leftSuper = 133;

} // namespace tarnwick::test::xkey
