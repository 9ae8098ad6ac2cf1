/*
 * Works out which keycaps the guide shows and which of them are drawn as pressed. Both shortcuts
 * are turned into tokens, and each key event maps the previous pressed set to a new one, plus
 * whether the event is swallowed. Modifier tokens are rebuilt from the flags of the event, while
 * key tokens are carried over from the previous set. No state is kept here: the caller stores the
 * returned set and passes it in with the next event.
 */
#include "app/welcome/WelcomeGuideKeyTokens.h"

#include "model/CarbonKeyCodes.h"

#include <algorithm>
#include <optional>

namespace tarnwick {
namespace {

// Carbon's command mask is paired with Ctrl and its control mask with Super, so the two sides must
// not be matched by name. Keycaps, pressed state and swallowing all read this table, so a change
// to a row affects them together.
constexpr std::array modifierDescriptors {
    WelcomeGuideModifierDescriptor {TarnwickHotKey::commandModifier, Qt::ControlModifier, u"Ctrl", {37, 105}},
    WelcomeGuideModifierDescriptor {TarnwickHotKey::controlModifier, Qt::MetaModifier, u"Super", {133, 134}},
    WelcomeGuideModifierDescriptor {TarnwickHotKey::optionModifier, Qt::AltModifier, u"Alt", {64, 108}},
    WelcomeGuideModifierDescriptor {TarnwickHotKey::shiftModifier, Qt::ShiftModifier, u"Shift", {50, 62}},
};

bool isDisplayed(const WelcomeGuideModifierDescriptor& descriptor, const WelcomeGuideShortcuts& shortcuts)
{
    return ((shortcuts.capture.modifierFlags | shortcuts.overlay.modifierFlags) & descriptor.carbonModifier) != 0;
}

// The modifier keycaps show exactly the held modifiers.
void syncModifierTokens(
    WelcomeGuideKeyTokens& tokens, Qt::KeyboardModifiers modifiers, const WelcomeGuideShortcuts& shortcuts)
{
    // Clearing and refilling from the flags, instead of toggling, means that a missed modifier
    // release is put right by the next event.
    std::erase_if(
        tokens, [](const WelcomeGuideKeyToken& token) { return token.kind == WelcomeGuideKeyToken::Kind::modifier; });
    for (const WelcomeGuideModifierDescriptor& descriptor : modifierDescriptors) {
        if (isDisplayed(descriptor, shortcuts) && modifiers.testFlag(descriptor.eventModifierFlag))
            tokens.insert(WelcomeGuideKeyToken::modifier(descriptor.carbonModifier));
    }
}

// A shortcut's key goes dark as soon as one of its modifiers is let go.
void removeReleasedShortcutKeyTokens(
    WelcomeGuideKeyTokens& tokens, Qt::KeyboardModifiers modifiers, const WelcomeGuideShortcuts& shortcuts)
{
    for (const TarnwickHotKey& hotKey : {shortcuts.capture, shortcuts.overlay}) {
        // Asks which modifiers are missing, not which one just changed. With Ctrl+Shift+A, letting
        // go of Shift leaves only Ctrl, so A goes dark even while it is still held down. If both
        // shortcuts use the same key, a modifier missing from either one darkens it.
        const bool modifierReleased = std::ranges::any_of(modifierDescriptors, [&](const auto& descriptor) {
            return (hotKey.modifierFlags & descriptor.carbonModifier) != 0
                && !modifiers.testFlag(descriptor.eventModifierFlag);
        });
        if (modifierReleased)
            tokens.erase(WelcomeGuideKeyToken::keyCode(hotKey.keyCode));
    }
}

} // namespace

std::span<const WelcomeGuideModifierDescriptor> welcomeGuideModifierDescriptors()
{
    return modifierDescriptors;
}

std::vector<WelcomeGuideKeycap> welcomeGuideKeycaps(const TarnwickHotKey& hotKey)
{
    std::vector<WelcomeGuideKeycap> keycaps;
    for (const WelcomeGuideModifierDescriptor& descriptor : modifierDescriptors) {
        if (hotKey.modifierFlags & descriptor.carbonModifier)
            keycaps.push_back(
                {QString::fromUtf16(descriptor.title), WelcomeGuideKeyToken::modifier(descriptor.carbonModifier)});
    }
    // The key comes last, and a shortcut without modifiers still gets this one keycap.
    keycaps.push_back(
        {TarnwickHotKey::keyDisplayString(hotKey.keyCode), WelcomeGuideKeyToken::keyCode(hotKey.keyCode)});
    return keycaps;
}

WelcomeGuideKeyTokens welcomeGuideKeycapTokens(const TarnwickHotKey& hotKey)
{
    WelcomeGuideKeyTokens tokens;
    for (const WelcomeGuideKeycap& keycap : welcomeGuideKeycaps(hotKey))
        tokens.insert(keycap.token);
    return tokens;
}

WelcomeGuideKeyTokens displayedKeyTokens(const WelcomeGuideShortcuts& shortcuts)
{
    WelcomeGuideKeyTokens tokens = welcomeGuideKeycapTokens(shortcuts.capture);
    // The set drops duplicates: a Ctrl used by both shortcuts is one token, so it lights on both
    // rows.
    tokens.merge(welcomeGuideKeycapTokens(shortcuts.overlay));
    return tokens;
}

bool isTrackedModifierKeyCode(quint32 xKeycode, const WelcomeGuideShortcuts& shortcuts)
{
    return std::ranges::any_of(modifierDescriptors, [&](const WelcomeGuideModifierDescriptor& descriptor) {
        // A modifier that neither shortcut uses is not tracked: with no Super in them, keycodes
        // 133 and 134 give false.
        return isDisplayed(descriptor, shortcuts)
            && std::ranges::find(descriptor.keyCodes, xKeycode) != descriptor.keyCodes.end();
    });
}

WelcomeGuideKeyOutcome applyWelcomeGuideKeyInput(
    const WelcomeGuideKeyTokens& pressed, const WelcomeGuideKeyInput& input, const WelcomeGuideShortcuts& shortcuts)
{
    const WelcomeGuideKeyTokens displayed = displayedKeyTokens(shortcuts);
    WelcomeGuideKeyTokens tokens = pressed;
    // Done for key events as well, so the modifier keycaps are right whichever type of event
    // arrives.
    syncModifierTokens(tokens, input.modifiers, shortcuts);
    bool consumed = false;
    switch (input.type) {
    case WelcomeGuideKeyInput::Type::keyDown:
    case WelcomeGuideKeyInput::Type::keyUp:
        // A keycode with no Carbon counterpart changes no key token and is not swallowed.
        if (const std::optional<quint32> keyCode = carbonKeyCodeForXKeycode(input.xKeycode)) {
            const WelcomeGuideKeyToken token = WelcomeGuideKeyToken::keyCode(*keyCode);
            // Modifiers play no part here: a displayed key is swallowed and lights even when
            // pressed alone.
            consumed = displayed.contains(token);
            if (consumed && input.type == WelcomeGuideKeyInput::Type::keyDown)
                tokens.insert(token);
            else if (consumed)
                tokens.erase(token);
        }
        break;
    case WelcomeGuideKeyInput::Type::modifiersChanged:
        // Only a modifier change runs this rule. On key events it would darken a key pressed
        // without its modifiers as soon as it was lit.
        removeReleasedShortcutKeyTokens(tokens, input.modifiers, shortcuts);
        consumed = isTrackedModifierKeyCode(input.xKeycode, shortcuts);
        break;
    }
    // Drops tokens carried over in `pressed` that the current shortcuts no longer show, for
    // example after a shortcut was changed.
    std::erase_if(tokens, [&](const WelcomeGuideKeyToken& token) { return !displayed.contains(token); });
    return {std::move(tokens), consumed};
}

} // namespace tarnwick
