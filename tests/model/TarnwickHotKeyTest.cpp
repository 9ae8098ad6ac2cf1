/*
 * Checks which shortcuts may be recorded and how key codes and modifier bits are turned into text
 * and translated from Qt. A hot key is a pair of numbers: a key code and a mask of the four
 * modifier bits below. The tables feed such pairs through the rule and the text functions. Words
 * follow the Qt translation, so the command bit reads as Ctrl and the control bit as Super.
 */
#include "model/TarnwickHotKey.h"

#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// The modifier bits as the class stores them. They combine by OR: command with shift is 0x300, or
// 768 as written in the settings file.
constexpr quint32 command = 0x100;
constexpr quint32 shift = 0x200;
constexpr quint32 option = 0x800;
constexpr quint32 control = 0x1000;

TEST(TarnwickHotKey, Defaults)
{
    EXPECT_EQ(TarnwickHotKey::defaultCapture(), (TarnwickHotKey {19, command | shift}));
    EXPECT_EQ(TarnwickHotKey::defaultOverlay(), (TarnwickHotKey {49, command | shift}));
    // The sizes guard against a code being lost from a set or added to it unnoticed.
    EXPECT_EQ(TarnwickHotKey::modifierOnlyKeyCodes().size(), 9);
    EXPECT_EQ(TarnwickHotKey::commandOnlyReservedKeyCodes().size(), 18);
    EXPECT_EQ(TarnwickHotKey::shiftCommandReservedKeyCodes().size(), 6);
}

// A shortcut and whether the user may record it; the row names give the combination in words.
struct RecordableCase {
    const char* name;
    TarnwickHotKey hotKey;
    bool recordable;
};

class RecordableRule : public ::testing::TestWithParam<RecordableCase> { };

TEST_P(RecordableRule, Applies)
{
    EXPECT_EQ(GetParam().hotKey.isRecordableShortcut(), GetParam().recordable);
}

// A reserved key counts for its exact modifiers: code 12 is refused with command alone and with
// command and shift, but accepted with control or with command and option. Shift alone is not
// enough, while option or control beside it is. Keys that are modifiers themselves, such as 55,
// are refused with any set shown here, and so is a mask with a bit outside the four. Key codes end
// at 0xFFFF, so 0x10000 is refused.
INSTANTIATE_TEST_SUITE_P(Shortcuts, RecordableRule,
    ::testing::ValuesIn(std::vector<RecordableCase> {
        {"default capture", {19, command | shift}, true},
        {"default overlay", {49, command | shift}, true},
        {"Command-Shift-3", {20, command | shift}, false},
        {"Command-Shift-4", {21, command | shift}, false},
        {"Command-Shift-5", {23, command | shift}, false},
        {"Command-Shift-G", {5, command | shift}, false},
        {"Command-Shift-Q", {12, command | shift}, false},
        {"Command-Shift-Z", {6, command | shift}, false},
        {"Command-Shift-A", {0, command | shift}, true},
        {"Command-Q", {12, command}, false},
        {"Command-comma", {43, command}, false},
        {"Command-3", {20, command}, true},
        {"Control-Q", {12, control}, true},
        {"Command-Option-Q", {12, command | option}, true},
        {"Command-Shift-Option-3", {20, command | shift | option}, true},
        {"Shift-A", {0, shift}, false},
        {"Shift-2", {19, shift}, false},
        {"Shift-F1", {122, shift}, false},
        {"Option-Shift-2", {19, option | shift}, true},
        {"Control-Shift-2", {19, control | shift}, true},
        {"all four modifiers", {0, command | shift | option | control}, true},
        {"Command-Escape", {53, command}, false},
        {"Shift-Caps Lock", {57, shift}, false},
        {"Command-Shift-Command key", {55, command | shift}, false},
        {"Control-Function", {63, control}, false},
        {"no modifiers", {19, 0}, false},
        {"Caps Lock bit", {19, command | 0x400}, false},
        {"unknown high bit", {19, command | 0x80000000}, false},
        {"largest key code", {0xFFFF, command | shift}, true},
        {"key code out of range", {0x10000, command | shift}, false},
        {"everything out of range", {0xFFFFFFFF, 0xFFFFFFFF}, false},
    }),
    test::CaseName());

// The same hot key in two forms: joined with "+" for the eye, with blanks for a screen reader.
struct DisplayCase {
    const char* name;
    TarnwickHotKey hotKey;
    QString display;
    QString spoken;
};

class HotKeyForms : public ::testing::TestWithParam<DisplayCase> { };

TEST_P(HotKeyForms, DisplayAndSpoken)
{
    EXPECT_EQ(GetParam().hotKey.displayString(), GetParam().display);
    EXPECT_EQ(GetParam().hotKey.accessibilityDescription(), GetParam().spoken);
}

// Modifiers appear in the fixed order Ctrl, Super, Alt, Shift, however the mask was put together.
// A key without a name shows its number, such as "Key 43". The text functions also take pairs that
// couldn't be recorded, and the largest code must print as 4294967295 and not as -1.
INSTANTIATE_TEST_SUITE_P(Shortcuts, HotKeyForms,
    ::testing::ValuesIn(std::vector<DisplayCase> {
        {"defaultCapture", {19, command | shift}, u"Ctrl+Shift+2"_s, u"Control Shift 2"_s},
        {"defaultOverlay", {49, command | shift}, u"Ctrl+Shift+Space"_s, u"Control Shift Space"_s},
        {"threeModifiers", {49, control | option | command}, u"Ctrl+Super+Alt+Space"_s, u"Control Super Alt Space"_s},
        {"allModifiers", {122, shift | option | control | command}, u"Ctrl+Super+Alt+Shift+F1"_s,
            u"Control Super Alt Shift F1"_s},
        {"unnamedKey", {43, command | option}, u"Ctrl+Alt+Key 43"_s, u"Control Alt Key 43"_s},
        {"noModifiers", {36, 0}, u"Return"_s, u"Return"_s},
        {"largestKeyCode", {0xFFFFFFFF, 0}, u"Key 4294967295"_s, u"Key 4294967295"_s},
    }),
    test::CaseName());

TEST(TarnwickHotKey, ModifierForms)
{
    const TarnwickHotKey allModifiers {0, shift | option | control | command};
    EXPECT_EQ(allModifiers.modifierDisplayString(), u"Ctrl+Super+Alt+Shift"_s);
    EXPECT_EQ(
        allModifiers.modifierAccessibilityParts(), (QStringList {u"Control"_s, u"Super"_s, u"Alt"_s, u"Shift"_s}));
    // Without modifiers the text is empty, with no "+" left over.
    EXPECT_EQ((TarnwickHotKey {0, 0}).modifierDisplayString(), QString());
    EXPECT_TRUE((TarnwickHotKey {0, 0x400}).modifierAccessibilityParts().isEmpty()) << "unknown bits have no word";
}

struct KeyNameCase {
    const char* name;
    quint32 code;
    QString display;
};

class KeyName : public ::testing::TestWithParam<KeyNameCase> { };

TEST_P(KeyName, ForTheKeyCode)
{
    EXPECT_EQ(TarnwickHotKey::keyDisplayString(GetParam().code), GetParam().display);
}

// Key codes follow no order of letters or digits: "5" is 23 but "6" is 22, and F1 is 122 but F3 is
// 99. A name therefore can't be computed from the code. The last rows are keys without a name of
// their own, which fall back to "Key" and the number.
INSTANTIATE_TEST_SUITE_P(Keys, KeyName,
    ::testing::ValuesIn(std::vector<KeyNameCase> {
        {"letterA", 0, u"A"_s},
        {"letterM", 46, u"M"_s},
        {"letterY", 16, u"Y"_s},
        {"digit1", 18, u"1"_s},
        {"digit5", 23, u"5"_s},
        {"digit6", 22, u"6"_s},
        {"digit0", 29, u"0"_s},
        {"return", 36, u"Return"_s},
        {"tab", 48, u"Tab"_s},
        {"space", 49, u"Space"_s},
        {"escape", 53, u"Esc"_s},
        {"F1", 122, u"F1"_s},
        {"F3", 99, u"F3"_s},
        {"F12", 111, u"F12"_s},
        {"ISOSection", 10, u"Key 10"_s},
        {"delete", 51, u"Key 51"_s},
        {"leftArrow", 123, u"Key 123"_s},
        {"F13", 105, u"Key 105"_s},
    }),
    test::CaseName());

// Qt modifiers and the mask of bits expected for them.
struct ModifiersCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    quint32 carbon;
};

class CarbonModifiers : public ::testing::TestWithParam<ModifiersCase> { };

TEST_P(CarbonModifiers, FromQt)
{
    EXPECT_EQ(TarnwickHotKey::carbonModifiers(GetParam().modifiers), GetParam().carbon);
}

// Ctrl in Qt becomes the command bit and Meta the control bit, so equal names don't mean equal
// keys. Keypad and group switch have no bit and are dropped: Ctrl with Keypad still gives 0x100.
INSTANTIATE_TEST_SUITE_P(Modifiers, CarbonModifiers,
    ::testing::Values(ModifiersCase {"ctrlIsCommand", Qt::ControlModifier, command},
        ModifiersCase {"metaIsControl", Qt::MetaModifier, control},
        ModifiersCase {"altIsOption", Qt::AltModifier, option}, ModifiersCase {"shift", Qt::ShiftModifier, shift},
        ModifiersCase {"ctrlShift", Qt::ControlModifier | Qt::ShiftModifier, command | shift},
        ModifiersCase {"allFour", Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier,
            command | control | option | shift},
        ModifiersCase {"keypadAndGroupSwitchIgnored", Qt::KeypadModifier | Qt::GroupSwitchModifier, 0},
        ModifiersCase {"keypadBesideCtrl", Qt::ControlModifier | Qt::KeypadModifier, command},
        ModifiersCase {"none", Qt::NoModifier, 0}),
    test::CaseName());

} // namespace
} // namespace tarnwick
