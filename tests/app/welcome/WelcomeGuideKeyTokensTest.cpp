/*
 * Checks, on plain values and without opening a window, how key events light and darken key
 * tokens, how a hot key splits into titled keycaps, and how the capture status is worded. Each
 * subject has a table of named cases that a parameterized test runs through. The token rules share
 * two shortcut sets, the defaults and one with capture on Super+Alt+2, so that modifiers used by
 * both shortcuts can be told from those used by one.
 */
#include "app/welcome/WelcomeGuideKeyTokens.h"
#include "WelcomeGuideFixture.h"
#include "app/welcome/ScreenCaptureStatus.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tarnwick {

// Declared in the token's own namespace, outside the unnamed one, so that GoogleTest finds it by
// argument lookup. Values print in hexadecimal, so 19 shows as "key 13"; std::dec then resets the
// stream for whatever is printed next.
void PrintTo(const WelcomeGuideKeyToken& token, std::ostream* out)
{
    *out << (token.kind == WelcomeGuideKeyToken::Kind::modifier ? "modifier 0x" : "key ") << std::hex << token.value
         << std::dec;
}

namespace {

using namespace Qt::StringLiterals;
namespace xkey = test::xkey;

// The hot key's modifier names don't match the keycaps: commandModifier is the Ctrl key,
// controlModifier is Super and optionModifier is Alt.
constexpr auto ctrl = WelcomeGuideKeyToken::modifier(TarnwickHotKey::commandModifier);
constexpr auto super = WelcomeGuideKeyToken::modifier(TarnwickHotKey::controlModifier);
constexpr auto alt = WelcomeGuideKeyToken::modifier(TarnwickHotKey::optionModifier);
constexpr auto shift = WelcomeGuideKeyToken::modifier(TarnwickHotKey::shiftModifier);
// Hot keys count keys in their own codes, 19 for 2 and 49 for Space, while the inputs below carry
// X keycodes. A rule that turns xkey::digit2 into `two` therefore tests the translation too.
constexpr auto two = WelcomeGuideKeyToken::keyCode(19);
constexpr auto space = WelcomeGuideKeyToken::keyCode(49);

// Must stay above `tokenRules`, which copies it: objects in one source file are initialized in the
// order of their definitions.
const WelcomeGuideShortcuts defaults {TarnwickHotKey::defaultCapture(), TarnwickHotKey::defaultOverlay()};
// Capture on Super+Alt+2; Quick Chat keeps Ctrl+Shift+Space.
const WelcomeGuideShortcuts superCapture {
    {19, TarnwickHotKey::controlModifier | TarnwickHotKey::optionModifier}, TarnwickHotKey::defaultOverlay()};

using Type = WelcomeGuideKeyInput::Type;

// One event applied to a set of lit tokens.
struct TokenRule {
    const char* name;
    WelcomeGuideShortcuts shortcuts;
    WelcomeGuideKeyTokens before;
    // Holds the event type, the X keycode (0 when there is none) and the modifiers held once the
    // event has happened, so a pressed Ctrl already counts and a released one no longer does.
    WelcomeGuideKeyInput input;
    // The complete set afterwards, not just the difference.
    WelcomeGuideKeyTokens after;
    // Whether the guide swallows the event instead of passing it on.
    bool consumed;
};

void PrintTo(const TokenRule& rule, std::ostream* out)
{
    *out << rule.name;
}

// Every event brings the shown modifiers up to date, but only a modifier event also darkens keys
// whose shortcut is no longer held. From Ctrl, Shift and 2, releasing Shift leaves just Ctrl,
// whereas an unrelated key-up that reports only Ctrl leaves Ctrl and 2. With Super+Alt+2 and
// Ctrl+Shift+Space all lit, releasing Super darkens Super and 2; Space stays because Ctrl and
// Shift are still held.
const TokenRule tokenRules[] = {
    {"DisplayedKeyDownWithItsModifiers", defaults, {},
        {Type::keyDown, xkey::digit2, Qt::ControlModifier | Qt::ShiftModifier}, {ctrl, shift, two}, true},
    {"DisplayedKeyDownAlone", defaults, {}, {Type::keyDown, xkey::digit2, Qt::NoModifier}, {two}, true},
    {"DisplayedKeyDownAgainChangesNothing", defaults, {ctrl, shift, two},
        {Type::keyDown, xkey::digit2, Qt::ControlModifier | Qt::ShiftModifier}, {ctrl, shift, two}, true},
    {"DisplayedKeyDownDropsModifiersNoLongerHeld", defaults, {ctrl, shift},
        {Type::keyDown, xkey::space, Qt::ControlModifier}, {ctrl, space}, true},
    {"DisplayedKeyUp", defaults, {ctrl, shift, two},
        {Type::keyUp, xkey::digit2, Qt::ControlModifier | Qt::ShiftModifier}, {ctrl, shift}, true},
    {"OtherKeyDownOnlyUpdatesModifiers", defaults, {}, {Type::keyDown, xkey::a, Qt::ControlModifier}, {ctrl}, false},
    {"OtherKeyUpOnlyUpdatesModifiers", defaults, {ctrl, shift, two}, {Type::keyUp, xkey::a, Qt::ControlModifier},
        {ctrl, two}, false},
    {"KeyWithoutKeycodePassesOn", defaults, {}, {Type::keyDown, 0, Qt::NoModifier}, {}, false},
    {"LeftCtrlPressedLightsTheSharedCtrl", defaults, {},
        {Type::modifiersChanged, xkey::leftControl, Qt::ControlModifier}, {ctrl}, true},
    {"RightCtrlPressed", defaults, {}, {Type::modifiersChanged, xkey::rightControl, Qt::ControlModifier}, {ctrl}, true},
    {"RightShiftPressedWithCtrlHeld", defaults, {ctrl},
        {Type::modifiersChanged, xkey::rightShift, Qt::ControlModifier | Qt::ShiftModifier}, {ctrl, shift}, true},
    {"ShiftReleasedDarkensTheKeyStillHeld", defaults, {ctrl, shift, two},
        {Type::modifiersChanged, xkey::leftShift, Qt::ControlModifier}, {ctrl}, true},
    {"SharedCtrlReleasedDarkensBothShortcutsKeys", defaults, {ctrl, shift, two, space},
        {Type::modifiersChanged, xkey::leftControl, Qt::ShiftModifier}, {shift}, true},
    {"ModifierNoShortcutUsesPassesOn", defaults, {}, {Type::modifiersChanged, xkey::leftAlt, Qt::AltModifier}, {},
        false},
    {"CapsLockPassesOn", defaults, {ctrl}, {Type::modifiersChanged, xkey::capsLock, Qt::ControlModifier}, {ctrl},
        false},
    {"SuperPressedForAShortcutWithSuper", superCapture, {}, {Type::modifiersChanged, xkey::leftSuper, Qt::MetaModifier},
        {super}, true},
    {"SuperAndAltLightTheSuperShortcut", superCapture, {super},
        {Type::keyDown, xkey::digit2, Qt::MetaModifier | Qt::AltModifier}, {super, alt, two}, true},
    {"SuperReleasedDarkensOnlyTheSuperShortcutsKey", superCapture, {super, alt, ctrl, shift, two, space},
        {Type::modifiersChanged, xkey::leftSuper, Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier},
        {alt, ctrl, shift, space}, true},
    {"SuperPassesOnWhenNoShortcutUsesIt", defaults, {}, {Type::modifiersChanged, xkey::leftSuper, Qt::MetaModifier}, {},
        false},
    {"PollWithoutAKeyDarkensWhatWasReleased", defaults, {ctrl, shift, two}, {Type::modifiersChanged, 0, {}}, {}, false},
};

class WelcomeGuideTokenRules : public testing::TestWithParam<TokenRule> { };

TEST_P(WelcomeGuideTokenRules, LightAndSwallow)
{
    const TokenRule& rule = GetParam();
    const WelcomeGuideKeyOutcome outcome = applyWelcomeGuideKeyInput(rule.before, rule.input, rule.shortcuts);
    EXPECT_EQ(outcome.pressed, rule.after);
    EXPECT_EQ(outcome.consumed, rule.consumed);
    // The same event a second time changes nothing and is judged alike.
    const WelcomeGuideKeyOutcome again = applyWelcomeGuideKeyInput(outcome.pressed, rule.input, rule.shortcuts);
    // Being swallowed can't depend on the set having changed: a Shift release that left Ctrl lit
    // leaves Ctrl again the second time and is still consumed.
    EXPECT_EQ(again.pressed, outcome.pressed);
    EXPECT_EQ(again.consumed, outcome.consumed);
}

INSTANTIATE_TEST_SUITE_P(Events, WelcomeGuideTokenRules, testing::ValuesIn(tokenRules), test::caseName<TokenRule>);

struct KeycapCase {
    const char* name;
    // A key code followed by its modifier bits.
    TarnwickHotKey hotKey;
    QStringList titles;
};

void PrintTo(const KeycapCase& keycapCase, std::ostream* out)
{
    *out << keycapCase.name;
}

// The titles come in the fixed order Ctrl, Super, Alt, Shift, then the key, whatever order the
// bits were combined in. 0x1B00 has all four modifier bits set. A key without a name falls back to
// its decimal code, as in "Key 43".
const KeycapCase keycapCases[] = {
    {"DefaultCapture", TarnwickHotKey::defaultCapture(), {u"Ctrl"_s, u"Shift"_s, u"2"_s}},
    {"DefaultQuickChat", TarnwickHotKey::defaultOverlay(), {u"Ctrl"_s, u"Shift"_s, u"Space"_s}},
    {"EveryModifierInOrder", {49, 0x1B00}, {u"Ctrl"_s, u"Super"_s, u"Alt"_s, u"Shift"_s, u"Space"_s}},
    {"UnnamedKey", {43, TarnwickHotKey::commandModifier | TarnwickHotKey::optionModifier},
        {u"Ctrl"_s, u"Alt"_s, u"Key 43"_s}},
    {"SuperAndFunctionKey", {111, TarnwickHotKey::controlModifier}, {u"Super"_s, u"F12"_s}},
};

class WelcomeGuideKeycaps : public testing::TestWithParam<KeycapCase> { };

TEST_P(WelcomeGuideKeycaps, ModifiersInOrderThenTheKey)
{
    // Collected into a list so that the comparison covers order and count as well as the titles.
    QStringList titles;
    for (const WelcomeGuideKeycap& keycap : welcomeGuideKeycaps(GetParam().hotKey))
        titles.append(keycap.title);
    EXPECT_EQ(titles, GetParam().titles);
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, WelcomeGuideKeycaps, testing::ValuesIn(keycapCases), test::caseName<KeycapCase>);

// Can share its name with the parameterized suite, which is registered with the prefix
// "Shortcuts/".
TEST(WelcomeGuideKeycaps, BothRowsShareTheirModifierKeycaps)
{
    // Two shortcuts of three keys each give four tokens, not six, because Ctrl and Shift are the
    // same token in both rows.
    EXPECT_EQ(displayedKeyTokens(defaults), (WelcomeGuideKeyTokens {ctrl, shift, two, space}));
}

// `platform` is the name of a Qt platform plugin, and `text` the exact wording expected for it.
struct StatusCase {
    const char* name;
    bool hasPermission;
    const char* platform;
    const char* text;
};

void PrintTo(const StatusCase& statusCase, std::ostream* out)
{
    *out << statusCase.name;
}

class ScreenCaptureStatusText : public testing::TestWithParam<StatusCase> { };

TEST_P(ScreenCaptureStatusText, SaysWhyCaptureIsUnavailable)
{
    const StatusCase& statusCase = GetParam();
    EXPECT_EQ(screenCaptureStatusText(statusCase.hasPermission, QString::fromLatin1(statusCase.platform)),
        QString::fromLatin1(statusCase.text));
}

// Without permission the platform picks the reason: on xcb there is an X11 display, so the capture
// program must be missing, while wayland and offscreen both report that there is no display.
INSTANTIATE_TEST_SUITE_P(States, ScreenCaptureStatusText,
    testing::Values(StatusCase {"Granted", true, "xcb", "Granted"},
        StatusCase {"ProgramMissingOnX11", false, "xcb", "Unavailable: capture program missing"},
        StatusCase {"Wayland", false, "wayland", "Unavailable: no X11 display"},
        StatusCase {"Offscreen", false, "offscreen", "Unavailable: no X11 display"}),
    test::caseName<StatusCase>);

} // namespace
} // namespace tarnwick
