#include "model/TarnwickHotKey.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

constexpr quint32 command = 0x100;
constexpr quint32 shift = 0x200;
constexpr quint32 option = 0x800;
constexpr quint32 control = 0x1000;

TEST(TarnwickHotKey, Defaults)
{
    EXPECT_EQ(TarnwickHotKey::defaultCapture(), (TarnwickHotKey {19, command | shift}));
    EXPECT_EQ(TarnwickHotKey::defaultOverlay(), (TarnwickHotKey {49, command | shift}));
    EXPECT_EQ(TarnwickHotKey::modifierOnlyKeyCodes().size(), 9);
    EXPECT_EQ(TarnwickHotKey::commandOnlyReservedKeyCodes().size(), 18);
    EXPECT_EQ(TarnwickHotKey::shiftCommandReservedKeyCodes().size(), 6);
}

struct RecordableCase {
    const char* name;
    TarnwickHotKey hotKey;
    bool recordable;
};

TEST(TarnwickHotKey, RecordableRule)
{
    const std::vector<RecordableCase> cases {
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
        {"Shift-A", {0, shift}, true},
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
    };
    for (const RecordableCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.hotKey.isRecordableShortcut(), row.recordable);
    }
}

struct DisplayCase {
    TarnwickHotKey hotKey;
    QString display;
    QString spoken;
};

TEST(TarnwickHotKey, DisplayAndSpokenForms)
{
    const std::vector<DisplayCase> cases {
        {{19, command | shift}, u"Ctrl+Shift+2"_s, u"Control Shift 2"_s},
        {{49, command | shift}, u"Ctrl+Shift+Space"_s, u"Control Shift Space"_s},
        {{49, control | option | command}, u"Ctrl+Super+Alt+Space"_s, u"Control Super Alt Space"_s},
        {{122, shift | option | control | command}, u"Ctrl+Super+Alt+Shift+F1"_s, u"Control Super Alt Shift F1"_s},
        {{43, command | option}, u"Ctrl+Alt+Key 43"_s, u"Control Alt Key 43"_s},
        {{36, 0}, u"Return"_s, u"Return"_s},
        {{0xFFFFFFFF, 0}, u"Key 4294967295"_s, u"Key 4294967295"_s},
    };
    for (const DisplayCase& row : cases) {
        SCOPED_TRACE(row.display.toStdString());
        EXPECT_EQ(row.hotKey.displayString(), row.display);
        EXPECT_EQ(row.hotKey.accessibilityDescription(), row.spoken);
    }
    const TarnwickHotKey allModifiers {0, shift | option | control | command};
    EXPECT_EQ(allModifiers.modifierDisplayString(), u"Ctrl+Super+Alt+Shift"_s);
    EXPECT_EQ(
        allModifiers.modifierAccessibilityParts(), (QStringList {u"Control"_s, u"Super"_s, u"Alt"_s, u"Shift"_s}));
    EXPECT_EQ((TarnwickHotKey {0, 0}).modifierDisplayString(), QString());
    EXPECT_TRUE((TarnwickHotKey {0, 0x400}).modifierAccessibilityParts().isEmpty()) << "unknown bits have no word";
}

TEST(TarnwickHotKey, KeyNames)
{
    const std::vector<std::pair<quint32, QString>> cases {
        {0, u"A"_s}, {46, u"M"_s}, {16, u"Y"_s}, {18, u"1"_s}, {23, u"5"_s}, {22, u"6"_s}, {29, u"0"_s},
        {36, u"Return"_s}, {48, u"Tab"_s}, {49, u"Space"_s}, {53, u"Esc"_s}, {122, u"F1"_s}, {99, u"F3"_s},
        {111, u"F12"_s}, {10, u"Key 10"_s}, {51, u"Key 51"_s}, // Delete
        {123, u"Key 123"_s}, // left arrow
        {105, u"Key 105"_s}, // F13
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(TarnwickHotKey::keyDisplayString(code), name) << code;
}

TEST(TarnwickHotKey, CarbonModifiersFromQt)
{
    const std::vector<std::pair<Qt::KeyboardModifiers, quint32>> cases {
        {Qt::ControlModifier, command},
        {Qt::MetaModifier, control},
        {Qt::AltModifier, option},
        {Qt::ShiftModifier, shift},
        {Qt::ControlModifier | Qt::ShiftModifier, command | shift},
        {Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier,
            command | control | option | shift},
        {Qt::KeypadModifier | Qt::GroupSwitchModifier, 0},
        {Qt::ControlModifier | Qt::KeypadModifier, command},
        {Qt::NoModifier, 0},
    };
    for (const auto& [modifiers, expected] : cases)
        EXPECT_EQ(TarnwickHotKey::carbonModifiers(modifiers), expected) << modifiers.toInt();
}

} // namespace
} // namespace tarnwick
