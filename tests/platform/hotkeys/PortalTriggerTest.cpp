/*
 * Checks the translation between a stored hot key and the text that names it on the desktop, in
 * both directions. Writing is strict: a hot key has one exact trigger, or none when its key has no
 * name. Reading is lenient: a description in the desktop's own words must be recognised as the
 * same shortcut. Both tests are driven by tables with one case per row.
 */
#include "platform/hotkeys/PortalTrigger.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::PrintTo;

constexpr quint32 command = TarnwickHotKey::commandModifier;
constexpr quint32 shift = TarnwickHotKey::shiftModifier;
constexpr quint32 option = TarnwickHotKey::optionModifier;
constexpr quint32 control = TarnwickHotKey::controlModifier;

struct TriggerCase {
    const char* name;
    TarnwickHotKey hotKey;
    std::optional<QString> trigger;
};

class PortalTriggerTest : public testing::TestWithParam<TriggerCase> { };

TEST_P(PortalTriggerTest, NamesTheShortcutInThePortalsFormat)
{
    EXPECT_EQ(portalTrigger(GetParam().hotKey), GetParam().trigger);
}

// The modifiers come out as CTRL, ALT, SHIFT, LOGO, where LOGO stands for the control modifier.
// Key code 0 is a real key, the letter a, so zero must not be taken to mean that no key is set.
INSTANTIATE_TEST_SUITE_P(Shortcuts, PortalTriggerTest,
    testing::Values(TriggerCase {"default capture", TarnwickHotKey::defaultCapture(), u"CTRL+SHIFT+2"_s},
        TriggerCase {"default overlay", TarnwickHotKey::defaultOverlay(), u"CTRL+SHIFT+space"_s},
        TriggerCase {"every modifier", {0, command | shift | option | control}, u"CTRL+ALT+SHIFT+LOGO+a"_s},
        TriggerCase {"escape", {53, option}, u"ALT+Escape"_s},
        TriggerCase {"function key", {111, control}, u"LOGO+F12"_s},
        TriggerCase {"a key without a name", {50, command}, std::nullopt}),
    test::CaseName());

struct DescriptionCase {
    const char* name;
    QString description;
    bool describes;
};

class TriggerDescriptionTest : public testing::TestWithParam<DescriptionCase> { };

TEST_P(TriggerDescriptionTest, RecognisesTheStoredShortcutInTheDesktopsWords)
{
    EXPECT_EQ(triggerDescribesHotKey(GetParam().description, TarnwickHotKey::defaultOverlay()), GetParam().describes);
}

// Order, letter case, angle brackets and Control for Ctrl make no difference, but the key and the
// set of modifiers must match exactly.
INSTANTIATE_TEST_SUITE_P(Descriptions, TriggerDescriptionTest,
    testing::Values(DescriptionCase {"the portal format", u"CTRL+SHIFT+space"_s, true},
        DescriptionCase {"another order and spelling", u"Shift+Control+Space"_s, true},
        DescriptionCase {"angle brackets", u"<Ctrl>+<Shift>+space"_s, true},
        DescriptionCase {"another key", u"Ctrl+Shift+P"_s, false},
        DescriptionCase {"a modifier more", u"Ctrl+Alt+Shift+Space"_s, false},
        DescriptionCase {"a modifier less", u"Ctrl+Space"_s, false}),
    test::CaseName());

} // namespace
} // namespace tarnwick
