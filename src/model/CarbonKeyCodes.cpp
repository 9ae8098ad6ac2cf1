/*
 * Translates key codes between Carbon, evdev and X by searching one constant table in either
 * direction. The X functions go through the evdev ones and only add or remove a fixed offset, so
 * the table is the single place where keys are paired. A code without a row gives nullopt, which
 * is passed on unchanged. There is no mutable state, so calls may come in any order and from any
 * thread.
 */
#include "model/CarbonKeyCodes.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>

namespace tarnwick {
namespace {

// No code occurs twice in either column, which is what makes the two directions inverses of each
// other; a repeated code would make its later row unreachable in that direction. The codes follow
// no formula (5 is 0x17 but 6 is 0x16), so each pair has to be listed.
constexpr std::array keyTable {
    // Letters.
    CarbonEvdevKey {0x00, KEY_A},
    CarbonEvdevKey {0x0B, KEY_B},
    CarbonEvdevKey {0x08, KEY_C},
    CarbonEvdevKey {0x02, KEY_D},
    CarbonEvdevKey {0x0E, KEY_E},
    CarbonEvdevKey {0x03, KEY_F},
    CarbonEvdevKey {0x05, KEY_G},
    CarbonEvdevKey {0x04, KEY_H},
    CarbonEvdevKey {0x22, KEY_I},
    CarbonEvdevKey {0x26, KEY_J},
    CarbonEvdevKey {0x28, KEY_K},
    CarbonEvdevKey {0x25, KEY_L},
    CarbonEvdevKey {0x2E, KEY_M},
    CarbonEvdevKey {0x2D, KEY_N},
    CarbonEvdevKey {0x1F, KEY_O},
    CarbonEvdevKey {0x23, KEY_P},
    CarbonEvdevKey {0x0C, KEY_Q},
    CarbonEvdevKey {0x0F, KEY_R},
    CarbonEvdevKey {0x01, KEY_S},
    CarbonEvdevKey {0x11, KEY_T},
    CarbonEvdevKey {0x20, KEY_U},
    CarbonEvdevKey {0x09, KEY_V},
    CarbonEvdevKey {0x0D, KEY_W},
    CarbonEvdevKey {0x07, KEY_X},
    CarbonEvdevKey {0x10, KEY_Y},
    CarbonEvdevKey {0x06, KEY_Z},
    // Digits.
    CarbonEvdevKey {0x12, KEY_1},
    CarbonEvdevKey {0x13, KEY_2},
    CarbonEvdevKey {0x14, KEY_3},
    CarbonEvdevKey {0x15, KEY_4},
    CarbonEvdevKey {0x17, KEY_5},
    CarbonEvdevKey {0x16, KEY_6},
    CarbonEvdevKey {0x1A, KEY_7},
    CarbonEvdevKey {0x1C, KEY_8},
    CarbonEvdevKey {0x19, KEY_9},
    CarbonEvdevKey {0x1D, KEY_0},
    // Punctuation.
    CarbonEvdevKey {0x1B, KEY_MINUS},
    CarbonEvdevKey {0x18, KEY_EQUAL},
    CarbonEvdevKey {0x21, KEY_LEFTBRACE},
    CarbonEvdevKey {0x1E, KEY_RIGHTBRACE},
    CarbonEvdevKey {0x27, KEY_APOSTROPHE},
    CarbonEvdevKey {0x29, KEY_SEMICOLON},
    CarbonEvdevKey {0x2A, KEY_BACKSLASH},
    CarbonEvdevKey {0x2B, KEY_COMMA},
    CarbonEvdevKey {0x2C, KEY_SLASH},
    CarbonEvdevKey {0x2F, KEY_DOT},
    CarbonEvdevKey {0x32, KEY_GRAVE},
    CarbonEvdevKey {0x0A, KEY_102ND}, // ISO section key
    // Named keys.
    CarbonEvdevKey {0x24, KEY_ENTER},
    CarbonEvdevKey {0x30, KEY_TAB},
    CarbonEvdevKey {0x31, KEY_SPACE},
    CarbonEvdevKey {0x33, KEY_BACKSPACE}, // Delete
    CarbonEvdevKey {0x35, KEY_ESC},
    // Function keys.
    CarbonEvdevKey {0x7A, KEY_F1},
    CarbonEvdevKey {0x78, KEY_F2},
    CarbonEvdevKey {0x63, KEY_F3},
    CarbonEvdevKey {0x76, KEY_F4},
    CarbonEvdevKey {0x60, KEY_F5},
    CarbonEvdevKey {0x61, KEY_F6},
    CarbonEvdevKey {0x62, KEY_F7},
    CarbonEvdevKey {0x64, KEY_F8},
    CarbonEvdevKey {0x65, KEY_F9},
    CarbonEvdevKey {0x6D, KEY_F10},
    CarbonEvdevKey {0x67, KEY_F11},
    CarbonEvdevKey {0x6F, KEY_F12},
    CarbonEvdevKey {0x69, KEY_F13},
    CarbonEvdevKey {0x6B, KEY_F14},
    CarbonEvdevKey {0x71, KEY_F15},
    CarbonEvdevKey {0x6A, KEY_F16},
    CarbonEvdevKey {0x40, KEY_F17},
    CarbonEvdevKey {0x4F, KEY_F18},
    CarbonEvdevKey {0x50, KEY_F19},
    CarbonEvdevKey {0x5A, KEY_F20},
    // Navigation.
    CarbonEvdevKey {0x72, KEY_INSERT}, // Help
    CarbonEvdevKey {0x73, KEY_HOME},
    CarbonEvdevKey {0x74, KEY_PAGEUP},
    CarbonEvdevKey {0x75, KEY_DELETE}, // forward delete
    CarbonEvdevKey {0x77, KEY_END},
    CarbonEvdevKey {0x79, KEY_PAGEDOWN},
    CarbonEvdevKey {0x7B, KEY_LEFT},
    CarbonEvdevKey {0x7C, KEY_RIGHT},
    CarbonEvdevKey {0x7D, KEY_DOWN},
    CarbonEvdevKey {0x7E, KEY_UP},
    // Keypad.
    CarbonEvdevKey {0x52, KEY_KP0},
    CarbonEvdevKey {0x53, KEY_KP1},
    CarbonEvdevKey {0x54, KEY_KP2},
    CarbonEvdevKey {0x55, KEY_KP3},
    CarbonEvdevKey {0x56, KEY_KP4},
    CarbonEvdevKey {0x57, KEY_KP5},
    CarbonEvdevKey {0x58, KEY_KP6},
    CarbonEvdevKey {0x59, KEY_KP7},
    CarbonEvdevKey {0x5B, KEY_KP8},
    CarbonEvdevKey {0x5C, KEY_KP9},
    CarbonEvdevKey {0x41, KEY_KPDOT},
    CarbonEvdevKey {0x43, KEY_KPASTERISK},
    CarbonEvdevKey {0x45, KEY_KPPLUS},
    CarbonEvdevKey {0x4B, KEY_KPSLASH},
    CarbonEvdevKey {0x4C, KEY_KPENTER},
    CarbonEvdevKey {0x4E, KEY_KPMINUS},
    CarbonEvdevKey {0x51, KEY_KPEQUAL},
    // Modifier keys.
    CarbonEvdevKey {0x37, KEY_LEFTCTRL}, // Command
    CarbonEvdevKey {0x38, KEY_LEFTSHIFT},
    CarbonEvdevKey {0x3C, KEY_RIGHTSHIFT},
    CarbonEvdevKey {0x3A, KEY_LEFTALT}, // Option
    CarbonEvdevKey {0x3D, KEY_RIGHTALT},
    CarbonEvdevKey {0x3B, KEY_LEFTMETA}, // Control
    CarbonEvdevKey {0x3E, KEY_RIGHTMETA},
    CarbonEvdevKey {0x39, KEY_CAPSLOCK},
    CarbonEvdevKey {0x3F, KEY_FN},
};

// The two member pointers choose the column to search and the column to return, so one scan serves
// both directions. It is linear, over little more than a hundred rows.
std::optional<quint32> translate(quint32 code, quint32 CarbonEvdevKey::*from, quint32 CarbonEvdevKey::*to)
{
    const auto row = std::find_if(
        keyTable.cbegin(), keyTable.cend(), [code, from](const CarbonEvdevKey& key) { return key.*from == code; });
    // Absence needs its own value because 0 is a real Carbon code, that of the A key.
    if (row == keyTable.cend())
        return std::nullopt;
    return (*row).*to;
}

} // namespace

// The span points into static storage and stays valid for the whole run.
std::span<const CarbonEvdevKey> carbonEvdevKeyTable()
{
    return keyTable;
}

// Carbon 0x31, the space bar, gives KEY_SPACE, which is 57.
std::optional<quint32> evdevScancodeForCarbonKeyCode(quint32 carbonKeyCode)
{
    return translate(carbonKeyCode, &CarbonEvdevKey::carbonKeyCode, &CarbonEvdevKey::evdevScancode);
}

// The same search with the columns swapped: 57 gives 0x31 again.
std::optional<quint32> carbonKeyCodeForEvdevScancode(quint32 evdevScancode)
{
    return translate(evdevScancode, &CarbonEvdevKey::evdevScancode, &CarbonEvdevKey::carbonKeyCode);
}

// X keycodes are evdev scancodes plus 8.
constexpr quint32 xKeycodeOffset = 8;

std::optional<quint32> carbonKeyCodeForXKeycode(quint32 xKeycode)
{
    // The subtraction below is unsigned and would wrap for a keycode under 8. Keycode 8 itself
    // would be scancode 0, which no row holds, so it is turned away here too.
    if (xKeycode <= xKeycodeOffset)
        return std::nullopt;
    // Keycode 38 becomes scancode 30, KEY_A, and so Carbon code 0x00: a result that is present but
    // zero, so callers must test the optional and not its value.
    return carbonKeyCodeForEvdevScancode(xKeycode - xKeycodeOffset);
}

std::optional<quint32> xKeycodeForCarbonKeyCode(quint32 carbonKeyCode)
{
    const std::optional<quint32> scancode = evdevScancodeForCarbonKeyCode(carbonKeyCode);
    // The offset is added only to a scancode from the table, so the sum cannot overflow: 0x31
    // gives 57 and then 65.
    return scancode ? std::optional<quint32>(*scancode + xKeycodeOffset) : std::nullopt;
}

} // namespace tarnwick
