#pragma once

#include "model/TarnwickHotKey.h"

#include <QString>
#include <Qt>

#include <array>
#include <compare>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace tarnwick {

// One keycap of the welcome guide: a modifier (by its Carbon mask) or a key (by its Carbon key
// code). The same token on both shortcut rows is one keycap state.
struct WelcomeGuideKeyToken {
    enum class Kind { modifier, keyCode };

    Kind kind;
    quint32 value;

    static constexpr WelcomeGuideKeyToken modifier(quint32 carbonModifier) { return {Kind::modifier, carbonModifier}; }
    static constexpr WelcomeGuideKeyToken keyCode(quint32 carbonKeyCode) { return {Kind::keyCode, carbonKeyCode}; }

    friend constexpr auto operator<=>(const WelcomeGuideKeyToken&, const WelcomeGuideKeyToken&) = default;
};

using WelcomeGuideKeyTokens = std::set<WelcomeGuideKeyToken>;

struct WelcomeGuideKeycap {
    QString title;
    WelcomeGuideKeyToken token;

    friend bool operator==(const WelcomeGuideKeycap&, const WelcomeGuideKeycap&) = default;
};

// A modifier as the guide shows and tracks it: its Carbon mask, Qt's flag for it, its keycap title
// and the X keycodes of its left and right keys.
struct WelcomeGuideModifierDescriptor {
    quint32 carbonModifier;
    Qt::KeyboardModifier eventModifierFlag;
    const char16_t* title;
    std::array<quint32, 2> keyCodes;
};

// Ctrl, Super, Alt, Shift: also the order of the modifier keycaps on screen.
std::span<const WelcomeGuideModifierDescriptor> welcomeGuideModifierDescriptors();

// The two shortcuts the guide shows, read from the settings.
struct WelcomeGuideShortcuts {
    TarnwickHotKey capture;
    TarnwickHotKey overlay;
    // What the guide says under a shortcut the desktop does not bind for the application.
    std::optional<QString> captureNotice = std::nullopt;
    std::optional<QString> overlayNotice = std::nullopt;
};

// The keycaps of a shortcut: its modifiers in descriptor order, then its key.
std::vector<WelcomeGuideKeycap> welcomeGuideKeycaps(const TarnwickHotKey& hotKey);
WelcomeGuideKeyTokens welcomeGuideKeycapTokens(const TarnwickHotKey& hotKey);
// The tokens of both rows.
WelcomeGuideKeyTokens displayedKeyTokens(const WelcomeGuideShortcuts& shortcuts);

// A key event as the guide's token rules read it. Modifier keys arrive as key presses and
// releases on X11; they count as a change of the modifiers.
struct WelcomeGuideKeyInput {
    enum class Type { keyDown, keyUp, modifiersChanged };

    Type type;
    // The X keycode of the physical key (0 when none is known).
    quint32 xKeycode;
    // The modifiers held once the event has happened.
    Qt::KeyboardModifiers modifiers;
};

struct WelcomeGuideKeyOutcome {
    // The keycaps to draw as pressed: only tokens that are displayed.
    WelcomeGuideKeyTokens pressed;
    // Whether the event is swallowed.
    bool consumed;
};

// The token rules of the first page: the modifier keycaps follow the held modifiers; a displayed
// key lights on key down and goes dark on key up, and also when a modifier of its shortcut is
// released. Displayed keys and tracked modifier keys are swallowed; anything else passes on.
// Applying the same event twice changes nothing the second time.
WelcomeGuideKeyOutcome applyWelcomeGuideKeyInput(
    const WelcomeGuideKeyTokens& pressed, const WelcomeGuideKeyInput& input, const WelcomeGuideShortcuts& shortcuts);

// Whether the X keycode is a left or right key of a modifier that one of the shortcuts uses.
bool isTrackedModifierKeyCode(quint32 xKeycode, const WelcomeGuideShortcuts& shortcuts);

} // namespace tarnwick
