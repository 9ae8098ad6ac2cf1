/*
 * Checks the translation between Carbon key codes and Linux evdev scancodes in both directions,
 * first on hand-picked keys and then over the whole table that the code exposes. The table is also
 * held against TarnwickHotKey: each code it can name needs a scancode, and its set of
 * modifier-only codes must match the modifier keys found here. X keycodes are checked last, as
 * scancodes with a fixed offset. Both sides have to change together when a key is added.
 */
#include "model/CarbonKeyCodes.h"
#include "model/TarnwickHotKey.h"

#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

namespace tarnwick {
namespace {

using test::PrintTo;

// One physical key under both numberings; the name only labels the test.
struct KnownKeyCase {
    const char* name;
    quint32 carbon;
    quint32 evdev;
};

class KnownKey : public ::testing::TestWithParam<KnownKeyCase> { };

// Command pairs with the left Ctrl key and Control with the left Meta key, so the two modifiers
// swap places instead of following their labels.
TEST_P(KnownKey, TranslatesBothWays)
{
    EXPECT_EQ(evdevScancodeForCarbonKeyCode(GetParam().carbon), GetParam().evdev);
    EXPECT_EQ(carbonKeyCodeForEvdevScancode(GetParam().evdev), GetParam().carbon);
}

INSTANTIATE_TEST_SUITE_P(Keys, KnownKey,
    ::testing::Values(KnownKeyCase {"A", 0, KEY_A}, KnownKeyCase {"digit2", 19, KEY_2},
        KnownKeyCase {"Space", 49, KEY_SPACE}, KnownKeyCase {"Return", 36, KEY_ENTER},
        KnownKeyCase {"Delete", 51, KEY_BACKSPACE}, KnownKeyCase {"ForwardDelete", 117, KEY_DELETE},
        KnownKeyCase {"Help", 114, KEY_INSERT}, KnownKeyCase {"ISOSection", 10, KEY_102ND},
        KnownKeyCase {"Grave", 50, KEY_GRAVE}, KnownKeyCase {"F1", 122, KEY_F1}, KnownKeyCase {"F20", 90, KEY_F20},
        KnownKeyCase {"LeftArrow", 123, KEY_LEFT}, KnownKeyCase {"KeypadEnter", 76, KEY_KPENTER},
        KnownKeyCase {"Command", 55, KEY_LEFTCTRL}, KnownKeyCase {"Control", 59, KEY_LEFTMETA}),
    test::CaseName());

// Carbon code 0 is the A key, so 0 can't mean "no key" in a result; an empty optional does.
// Scancode 0, by contrast, belongs to no key.
TEST(CarbonKeyCodes, UnknownCodesHaveNoValue)
{
    for (const quint32 carbon : {52u, 127u, 0xFFFFu, 0xFFFFFFFFu})
        EXPECT_EQ(evdevScancodeForCarbonKeyCode(carbon), std::nullopt) << carbon;
    for (const quint32 evdev :
        {0u, static_cast<quint32>(KEY_RIGHTCTRL), static_cast<quint32>(KEY_NUMLOCK), 0xFFFFFFFFu})
        EXPECT_EQ(carbonKeyCodeForEvdevScancode(evdev), std::nullopt) << evdev;
}

TEST(CarbonKeyCodes, EveryRowRoundTripsAndNoCodeRepeats)
{
    QSet<quint32> carbonCodes;
    QSet<quint32> scancodes;
    for (const CarbonEvdevKey& row : carbonEvdevKeyTable()) {
        // Both checks come before the inserts, or each row would find itself. A repeated code
        // would leave one of its two rows out of reach, since a lookup returns a single value.
        EXPECT_FALSE(carbonCodes.contains(row.carbonKeyCode)) << row.carbonKeyCode;
        EXPECT_FALSE(scancodes.contains(row.evdevScancode)) << row.evdevScancode;
        carbonCodes.insert(row.carbonKeyCode);
        scancodes.insert(row.evdevScancode);
        EXPECT_EQ(carbonKeyCodeForEvdevScancode(*evdevScancodeForCarbonKeyCode(row.carbonKeyCode)), row.carbonKeyCode);
        EXPECT_EQ(evdevScancodeForCarbonKeyCode(*carbonKeyCodeForEvdevScancode(row.evdevScancode)), row.evdevScancode);
    }
}

TEST(CarbonKeyCodes, CoversEveryNamedKeyAndTheFunctionKeys)
{
    for (quint32 code = 0; code < 128; ++code) {
        // A display string that starts with "Key " marks a code without a name of its own. Only
        // named codes must have a scancode: 52 has none, as tested above, so its string has to
        // start that way.
        const bool named = !TarnwickHotKey::keyDisplayString(code).startsWith(QStringLiteral("Key "));
        EXPECT_TRUE(!named || evdevScancodeForCarbonKeyCode(code).has_value()) << "named key " << code;
    }
    // The scancodes of the function keys aren't contiguous (KEY_F10 is 68, KEY_F11 is 87), so they
    // are listed one by one.
    const std::vector<quint32> functionKeys {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9,
        KEY_F10, KEY_F11, KEY_F12, KEY_F13, KEY_F14, KEY_F15, KEY_F16, KEY_F17, KEY_F18, KEY_F19, KEY_F20};
    for (const quint32 key : functionKeys)
        EXPECT_TRUE(carbonKeyCodeForEvdevScancode(key).has_value()) << key;
}

TEST(CarbonKeyCodes, ModifierKeysMapToModifierOnlyCodes)
{
    // KEY_RIGHTCTRL is left out because it has no Carbon code.
    const std::vector<quint32> modifierKeys {KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTALT, KEY_RIGHTALT,
        KEY_LEFTMETA, KEY_RIGHTMETA, KEY_CAPSLOCK, KEY_FN};
    QSet<quint32> mapped;
    for (const quint32 key : modifierKeys) {
        const std::optional<quint32> carbon = carbonKeyCodeForEvdevScancode(key);
        // A fatal check, because the next lines dereference the value.
        ASSERT_TRUE(carbon.has_value()) << key;
        EXPECT_TRUE(TarnwickHotKey::modifierOnlyKeyCodes().contains(*carbon)) << key;
        mapped.insert(*carbon);
    }
    // Equality also catches a modifier-only code that none of these keys reaches.
    EXPECT_EQ(mapped, TarnwickHotKey::modifierOnlyKeyCodes());

    for (const CarbonEvdevKey& row : carbonEvdevKeyTable()) {
        // Runs the check over the whole table, so an ordinary key whose code slipped into the
        // modifier-only set fails too.
        const bool isModifierKey
            = std::find(modifierKeys.cbegin(), modifierKeys.cend(), row.evdevScancode) != modifierKeys.cend();
        EXPECT_EQ(TarnwickHotKey::modifierOnlyKeyCodes().contains(row.carbonKeyCode), isModifierKey)
            << row.carbonKeyCode;
    }
}

TEST(CarbonKeyCodes, XKeycodesAreScancodesPlusEight)
{
    // KEY_2 is 3, so X reports 11; taking off 8 gives 3 again, which is Carbon 19.
    EXPECT_EQ(carbonKeyCodeForXKeycode(KEY_2 + 8), 19U);
    EXPECT_EQ(carbonKeyCodeForXKeycode(KEY_SPACE + 8), 49U);
    // Events without a physical key carry 0; X keycodes start above 8.
    EXPECT_EQ(carbonKeyCodeForXKeycode(0), std::nullopt);
    // 8 would be scancode 0, which has no key.
    EXPECT_EQ(carbonKeyCodeForXKeycode(8), std::nullopt);
}

} // namespace
} // namespace tarnwick
