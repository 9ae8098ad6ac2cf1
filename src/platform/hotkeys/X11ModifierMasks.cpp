/*
 * Finds out which modifier bits Num Lock, Alt and Super occupy by matching the keycodes that carry
 * their keysyms against the server's modifier map. If the symbols or the map cannot be obtained,
 * the struct's defaults are returned.
 */
#include "platform/hotkeys/X11ModifierMasks.h"

#include "platform/x11/X11Connection.h"

#include <xcb/xcb_keysyms.h>

#include <memory>

namespace tarnwick {
namespace {

constexpr xcb_keysym_t numLockKeysym = 0xff7f;
constexpr xcb_keysym_t altKeysym = 0xffe9;
constexpr xcb_keysym_t superKeysym = 0xffeb;
constexpr int modifierCount = 8;

struct KeySymbolsDeleter {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};

// The bit of the first modifier that one of the keys carrying `keysym` belongs to, or 0.
quint16 modifierMaskOf(xcb_key_symbols_t* symbols, const xcb_get_modifier_mapping_reply_t& mapping, xcb_keysym_t keysym)
{
    // The list of keycodes ends with a zero, which stops the innermost loop below.
    const XCBReply<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(symbols, keysym));
    if (!keycodes)
        return 0;
    const xcb_keycode_t* modifierKeys = xcb_get_modifier_mapping_keycodes(&mapping);
    const int perModifier = mapping.keycodes_per_modifier;
    for (int modifier = 0; modifier < modifierCount; ++modifier) {
        for (int index = 0; index < perModifier; ++index) {
            // The map is one flat table with a row per modifier. At four keycodes per modifier,
            // row 3 covers entries 12 to 15, and a match there returns 1 << 3, or 0x08.
            const xcb_keycode_t key = modifierKeys[modifier * perModifier + index];
            // Zero fills the unused places of a row and is no key.
            if (key == 0)
                continue;
            for (const xcb_keycode_t* code = keycodes.get(); *code != 0; ++code) {
                if (*code == key)
                    return static_cast<quint16>(1U << modifier);
            }
        }
    }
    return 0;
}

} // namespace

X11ModifierMasks readModifierMasks(xcb_connection_t* connection)
{
    X11ModifierMasks masks;
    const std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> symbols(xcb_key_symbols_alloc(connection));
    const XCBReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!symbols || !mapping)
        return masks;
    // Here 0 is a valid result, meaning no bit; for Alt and Super it leaves the default in place.
    masks.numLock = modifierMaskOf(symbols.get(), *mapping, numLockKeysym);
    if (const quint16 alt = modifierMaskOf(symbols.get(), *mapping, altKeysym))
        masks.alt = alt;
    if (const quint16 super = modifierMaskOf(symbols.get(), *mapping, superKeysym))
        masks.super = super;
    return masks;
}

} // namespace tarnwick
