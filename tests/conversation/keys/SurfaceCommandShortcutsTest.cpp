/*
 * Tests which key events count as the command shortcuts Ctrl+O and Ctrl+N and as the close
 * shortcut Ctrl+W. The helpers build a KeyInput with the text such a key would type, and the table
 * pairs it with the answers expected. Each row is put to all three questions, so a shortcut that
 * is recognised must also be refused by the other two.
 */
#include "conversation/keys/SurfaceCommandShortcuts.h"
#include "support/CaseName.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using TarnwickKeyCommands::isCloseWindowShortcut;
using TarnwickKeyCommands::isCommandShortcut;

// A key event as X11 delivers it.
struct KeyInput {
    // A press unless a row says otherwise; the key-up rows set a release, which must never trigger
    // a shortcut.
    QEvent::Type type = QEvent::KeyPress;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 nativeModifiers = 0;

    // Built on demand, so that the table can hold plain copyable values instead of events.
    QKeyEvent event() const { return QKeyEvent(type, key, modifiers, 0, 0, nativeModifiers, text); }
};

enum class CapsLock { off, on };

// A letter key pressed with the modifiers: with Ctrl it types its control character.
KeyInput letter(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, CapsLock capsLock = CapsLock::off)
{
    // Works for Key_A to Key_Z only, whose codes follow each other. Key_O gives index 14, hence
    // the character 0x0f with Ctrl and "o" without it. Shift does not change the typed character.
    const int index = key - Qt::Key_A;
    const QChar typed = modifiers.testFlag(Qt::ControlModifier) ? QChar(index + 1) : QChar(u'a' + index);
    // X11's Caps Lock bit in the native modifier state.
    return {type, key, modifiers, QString(typed), capsLock == CapsLock::on ? 0x2U : 0U};
}

KeyInput press(Qt::Key key, Qt::KeyboardModifiers modifiers, CapsLock capsLock = CapsLock::off)
{
    return letter(QEvent::KeyPress, key, modifiers, capsLock);
}

// The three flags are the expected answers, in the order in which the test asks.
struct ShortcutCase {
    const char* name;
    KeyInput input;
    bool openInMainWindow; // Ctrl+O
    bool newChat; // Ctrl+N
    bool closeWindow; // Ctrl+W
};

class SurfaceCommandShortcuts : public testing::TestWithParam<ShortcutCase> { };

TEST_P(SurfaceCommandShortcuts, TakeExactlyCtrlWithTheLetter)
{
    const ShortcutCase& row = GetParam();
    const QKeyEvent event = row.input.event();
    EXPECT_EQ(isCommandShortcut(event, u'o'), row.openInMainWindow);
    EXPECT_EQ(isCommandShortcut(event, u'n'), row.newChat);
    EXPECT_EQ(isCloseWindowShortcut(event), row.closeWindow);
}

constexpr auto ctrl = Qt::ControlModifier;

// Caps Lock is where the shortcuts differ: Ctrl+O and Ctrl+N still count with it, while Ctrl+W
// does not. The keypad modifier is ignored, but Shift, Alt or the Super key rules a shortcut out.
// The row without a key code shows that the letter in the text is enough.
INSTANTIATE_TEST_SUITE_P(Keys, SurfaceCommandShortcuts,
    testing::Values(ShortcutCase {"ctrlO", press(Qt::Key_O, ctrl), true, false, false},
        ShortcutCase {"ctrlO_capsLock", press(Qt::Key_O, ctrl, CapsLock::on), true, false, false},
        ShortcutCase {"ctrlN", press(Qt::Key_N, ctrl), false, true, false},
        ShortcutCase {"ctrlN_capsLock", press(Qt::Key_N, ctrl, CapsLock::on), false, true, false},
        ShortcutCase {"ctrlW", press(Qt::Key_W, ctrl), false, false, true},
        ShortcutCase {"ctrlW_capsLockIsPassedOn", press(Qt::Key_W, ctrl, CapsLock::on), false, false, false},
        ShortcutCase {"ctrlKeypadW", press(Qt::Key_W, ctrl | Qt::KeypadModifier), false, false, true},
        ShortcutCase {"ctrlShiftO", press(Qt::Key_O, ctrl | Qt::ShiftModifier), false, false, false},
        ShortcutCase {"ctrlShiftW", press(Qt::Key_W, ctrl | Qt::ShiftModifier), false, false, false},
        ShortcutCase {"altO", press(Qt::Key_O, Qt::AltModifier), false, false, false},
        ShortcutCase {"altCtrlN", press(Qt::Key_N, ctrl | Qt::AltModifier), false, false, false},
        ShortcutCase {"superW", press(Qt::Key_W, Qt::MetaModifier), false, false, false},
        ShortcutCase {"plainO", press(Qt::Key_O, Qt::NoModifier), false, false, false},
        ShortcutCase {"ctrlO_fromTheLetterOnly", {QEvent::KeyPress, 0, ctrl, QStringLiteral("o")}, true, false, false},
        ShortcutCase {"ctrlO_keyUp", letter(QEvent::KeyRelease, Qt::Key_O, ctrl), false, false, false},
        ShortcutCase {"ctrlW_keyUp", letter(QEvent::KeyRelease, Qt::Key_W, ctrl), false, false, false}),
    test::CaseName());

} // namespace
} // namespace tarnwick
