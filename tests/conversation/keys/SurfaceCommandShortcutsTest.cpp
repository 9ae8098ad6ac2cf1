#include "conversation/keys/SurfaceCommandShortcuts.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tarnwick {
namespace {

using TarnwickKeyCommands::isCloseWindowShortcut;
using TarnwickKeyCommands::isCommandShortcut;

// X11's Caps Lock bit in a key event's native state.
constexpr quint32 capsLockState = 0x2;

struct ShortcutCase {
    const char* name;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    // What a real key event carries: Ctrl turns letters into control characters.
    const char16_t* text;
    bool capsLock;
    bool openInMainWindow; // Ctrl+O
    bool newChat; // Ctrl+N
    bool closeWindow; // Ctrl+W
};

void PrintTo(const ShortcutCase& row, std::ostream* out)
{
    *out << row.name;
}

class SurfaceCommandShortcuts : public testing::TestWithParam<ShortcutCase> { };

TEST_P(SurfaceCommandShortcuts, TakeExactlyCtrlWithTheLetter)
{
    const ShortcutCase& row = GetParam();
    const QKeyEvent event(
        row.type, row.key, row.modifiers, 0, 0, row.capsLock ? capsLockState : 0, QString::fromUtf16(row.text));
    EXPECT_EQ(isCommandShortcut(event, u'o'), row.openInMainWindow);
    EXPECT_EQ(isCommandShortcut(event, u'n'), row.newChat);
    EXPECT_EQ(isCloseWindowShortcut(event), row.closeWindow);
}

constexpr auto press = QEvent::KeyPress;
constexpr auto ctrl = Qt::ControlModifier;

INSTANTIATE_TEST_SUITE_P(Keys, SurfaceCommandShortcuts,
    testing::Values(ShortcutCase {"ctrlO", press, Qt::Key_O, ctrl, u"\x0f", false, true, false, false},
        ShortcutCase {"ctrlO_capsLock", press, Qt::Key_O, ctrl, u"\x0f", true, true, false, false},
        ShortcutCase {"ctrlN", press, Qt::Key_N, ctrl, u"\x0e", false, false, true, false},
        ShortcutCase {"ctrlN_capsLock", press, Qt::Key_N, ctrl, u"\x0e", true, false, true, false},
        ShortcutCase {"ctrlW", press, Qt::Key_W, ctrl, u"\x17", false, false, false, true},
        ShortcutCase {"ctrlW_capsLockIsPassedOn", press, Qt::Key_W, ctrl, u"\x17", true, false, false, false},
        ShortcutCase {"ctrlKeypadW", press, Qt::Key_W, ctrl | Qt::KeypadModifier, u"\x17", false, false, false, true},
        ShortcutCase {"ctrlShiftO", press, Qt::Key_O, ctrl | Qt::ShiftModifier, u"\x0f", false, false, false, false},
        ShortcutCase {"ctrlShiftW", press, Qt::Key_W, ctrl | Qt::ShiftModifier, u"\x17", false, false, false, false},
        ShortcutCase {"altO", press, Qt::Key_O, Qt::AltModifier, u"o", false, false, false, false},
        ShortcutCase {"altCtrlN", press, Qt::Key_N, ctrl | Qt::AltModifier, u"\x0e", false, false, false, false},
        ShortcutCase {"superW", press, Qt::Key_W, Qt::MetaModifier, u"w", false, false, false, false},
        ShortcutCase {"plainO", press, Qt::Key_O, Qt::NoModifier, u"o", false, false, false, false},
        ShortcutCase {"ctrlO_fromTheLetterOnly", press, 0, ctrl, u"o", false, true, false, false},
        ShortcutCase {"ctrlO_keyUp", QEvent::KeyRelease, Qt::Key_O, ctrl, u"\x0f", false, false, false, false},
        ShortcutCase {"ctrlW_keyUp", QEvent::KeyRelease, Qt::Key_W, ctrl, u"\x17", false, false, false, false}),
    [](const testing::TestParamInfo<ShortcutCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tarnwick
