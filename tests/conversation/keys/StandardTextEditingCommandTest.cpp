/*
 * Tests the two halves of the editing shortcuts: standardTextEditingCommand turns a key press into
 * a command or nothing, and perform carries a command out on a widget and reports whether it did.
 * Each half is driven by a table of named cases, one row per test. The perform cases start from a
 * fixture that resets the clipboard and the selected texts. Undo and redo with real history need
 * typed input, so they have a test of their own at the end, next to one that counts slot calls.
 */
#include "conversation/keys/StandardTextEditingCommand.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/text/MessageTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <optional>

namespace tarnwick {
namespace {

using Command = StandardTextEditingCommand;
using TarnwickKeyCommands::standardTextEditingCommand;

// X11's Caps Lock bit in a key event's native state.
constexpr quint32 capsLockState = 0x2;

// One key event and the command it should be recognised as. The rows are built before any test
// runs, so the struct holds plain values and the test creates the event from them.
struct RecognitionCase {
    const char* name;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    // What a real key event carries: Ctrl turns letters into control characters.
    const char16_t* text;
    // Reaches only the overload that takes the event, through its native modifiers. The other
    // overload has no parameter for it.
    bool capsLock;
    // Empty when the event must not be taken for an editing command.
    std::optional<Command> expected;
};

// Test names and failure messages show the case by its name.
void PrintTo(const RecognitionCase& row, std::ostream* out)
{
    *out << row.name;
}

class EditingShortcutRecognition : public testing::TestWithParam<RecognitionCase> { };

TEST_P(EditingShortcutRecognition, TakesExactlyCtrlOrCtrlShiftWithALetter)
{
    const RecognitionCase& row = GetParam();
    // The two zeros are the native scan code and virtual key. Only the native modifiers after them
    // matter here.
    const QKeyEvent event(
        row.type, row.key, row.modifiers, 0, 0, row.capsLock ? capsLockState : 0, QString::fromUtf16(row.text));
    EXPECT_EQ(standardTextEditingCommand(event), row.expected);
    // The same press given as separate values must lead to the same answer. As Caps Lock is left
    // out of this call, the capsLock rows also prove that the lock makes no difference to the
    // result.
    EXPECT_EQ(standardTextEditingCommand(row.type, row.key, row.modifiers, QString::fromUtf16(row.text)), row.expected);
}

constexpr auto press = QEvent::KeyPress;
constexpr auto ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// The control character of a letter is its place in the alphabet: C is the third, so Ctrl+C
// carries 0x03, and Z is the 26th, 0x1a. Rows with key 0 show that the text alone is enough when
// it is the letter itself, in either case. The Cyrillic row has the text of Ctrl+C but another
// key, and must not copy. Shift is accepted with Z only, where it turns undo into redo, and the
// keypad modifier is ignored.
const RecognitionCase recognitionCases[] = {
    {"ctrlC", press, Qt::Key_C, ctrl, u"\x03", false, Command::copy},
    {"ctrlC_capsLock", press, Qt::Key_C, ctrl, u"\x03", true, Command::copy},
    {"ctrlX", press, Qt::Key_X, ctrl, u"\x18", false, Command::cut},
    {"ctrlX_capsLock", press, Qt::Key_X, ctrl, u"\x18", true, Command::cut},
    {"ctrlV", press, Qt::Key_V, ctrl, u"\x16", false, Command::paste},
    {"ctrlV_capsLock", press, Qt::Key_V, ctrl, u"\x16", true, Command::paste},
    {"ctrlA", press, Qt::Key_A, ctrl, u"\x01", false, Command::selectAll},
    {"ctrlA_capsLock", press, Qt::Key_A, ctrl, u"\x01", true, Command::selectAll},
    {"ctrlZ", press, Qt::Key_Z, ctrl, u"\x1a", false, Command::undo},
    {"ctrlZ_capsLock", press, Qt::Key_Z, ctrl, u"\x1a", true, Command::undo},
    {"ctrlShiftZ", press, Qt::Key_Z, ctrlShift, u"\x1a", false, Command::redo},
    {"ctrlShiftZ_capsLock", press, Qt::Key_Z, ctrlShift, u"\x1a", true, Command::redo},
    {"ctrlC_fromTheLetterOnly", press, 0, ctrl, u"c", false, Command::copy},
    {"ctrlC_capitalLetterOnly", press, 0, ctrl, u"C", true, Command::copy},
    {"ctrlKeypadZ", press, Qt::Key_Z, ctrl | Qt::KeypadModifier, u"\x1a", false, Command::undo},
    {"ctrlShiftC", press, Qt::Key_C, ctrlShift, u"\x03", false, std::nullopt},
    {"ctrlShiftA", press, Qt::Key_A, ctrlShift, u"\x01", false, std::nullopt},
    {"altCtrlZ", press, Qt::Key_Z, ctrl | Qt::AltModifier, u"\x1a", false, std::nullopt},
    {"altCtrlC", press, Qt::Key_C, ctrl | Qt::AltModifier, u"\x03", false, std::nullopt},
    {"superCtrlV", press, Qt::Key_V, ctrl | Qt::MetaModifier, u"\x16", false, std::nullopt},
    {"ctrlShiftAltZ", press, Qt::Key_Z, ctrlShift | Qt::AltModifier, u"\x1a", false, std::nullopt},
    {"altC", press, Qt::Key_C, Qt::AltModifier, u"c", false, std::nullopt},
    {"shiftZ", press, Qt::Key_Z, Qt::ShiftModifier, u"Z", false, std::nullopt},
    {"plainC", press, Qt::Key_C, Qt::NoModifier, u"c", false, std::nullopt},
    {"ctrlO", press, Qt::Key_O, ctrl, u"\x0f", false, std::nullopt},
    {"ctrlW", press, Qt::Key_W, ctrl, u"\x17", false, std::nullopt},
    {"ctrlDigit", press, Qt::Key_2, ctrl, u"2", false, std::nullopt},
    {"ctrlCyrillicEs", press, 0x0421, ctrl, u"\x03", false, std::nullopt},
    {"ctrlC_keyUp", QEvent::KeyRelease, Qt::Key_C, ctrl, u"\x03", false, std::nullopt},
    {"ctrlShiftZ_keyUp", QEvent::KeyRelease, Qt::Key_Z, ctrlShift, u"\x1a", false, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Keys, EditingShortcutRecognition, testing::ValuesIn(recognitionCases),
    [](const testing::TestParamInfo<RecognitionCase>& row) { return std::string(row.param.name); });

// The targets a command can meet: an editable composer, a read-only message, a line edit, a plain
// widget and a widget that offers an editing slot.
class SlotWidget final : public QWidget {
    Q_OBJECT

public:
    // Counts the calls of the slot, since this widget has no text that could show the effect.
    int copies = 0;

public Q_SLOTS:
    // Being a slot makes it callable by name through the meta-object system, which is why the
    // class needs Q_OBJECT and the moc include at the end.
    void copy() { ++copies; }
};

// Rows name their target instead of pointing to it, because the widgets exist only while a fixture
// does, long after the table was built.
enum class Target { composer, readOnlyMessage, readOnlyLineEdit, plainWidget, slotWidget };

struct PerformCase {
    const char* name;
    Command command;
    Target target;
    // The expected return value of perform: false means the target did not carry out the command.
    bool performed;
    // The target's text afterwards, and what the clipboard holds ("" for unchanged).
    const char16_t* textAfter;
    // As "" stands for unchanged, a row cannot expect an emptied clipboard.
    const char16_t* clipboardAfter;
};

// Test names and failure messages show the case by its name.
void PrintTo(const PerformCase& row, std::ostream* out)
{
    *out << row.name;
}

// Holds one widget of each kind, created anew for each case, so that no text, selection or undo
// history passes from one row to the next.
class PerformingACommand : public testing::TestWithParam<PerformCase> {
protected:
    void SetUp() override
    {
        // The clipboard belongs to the application and outlives the fixture, so it is set again
        // for each case. Otherwise a copy in one row would change what the next row pastes.
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        m_composer.setText(QStringLiteral("hello"));
        // Selecting has to follow setText, as it covers the text present at that moment. With no
        // selection, copy and cut would have nothing to take.
        m_composer.selectAll();
        m_message.setText(QStringLiteral("message"));
        m_message.selectAll();
        m_line.setText(QStringLiteral("line"));
        m_line.setReadOnly(true);
        m_line.selectAll();
    }

    QWidget& target(Target target)
    {
        switch (target) {
        case Target::composer:
            return m_composer;
        case Target::readOnlyMessage:
            return m_message;
        case Target::readOnlyLineEdit:
            return m_line;
        case Target::plainWidget:
            return m_plain;
        case Target::slotWidget:
            return m_slots;
        }
        // The switch returns for each enumerator. This line gives a value on the path that a
        // compiler still sees after it.
        return m_plain;
    }

    // Widgets without text give an empty string, which matches the u"" in their rows.
    QString text(Target target) const
    {
        switch (target) {
        case Target::composer:
            return m_composer.toPlainText();
        case Target::readOnlyMessage:
            return m_message.toPlainText();
        case Target::readOnlyLineEdit:
            return m_line.text();
        case Target::plainWidget:
        case Target::slotWidget:
            return {};
        }
        return {};
    }

    ComposerTextView m_composer;
    MessageTextView m_message;
    QLineEdit m_line;
    QWidget m_plain;
    SlotWidget m_slots;
};

TEST_P(PerformingACommand, EditsOnlyWhatMayBeEdited)
{
    const PerformCase& row = GetParam();
    // The command has to run first: the checks below read the state it leaves behind.
    EXPECT_EQ(TarnwickKeyCommands::perform(row.command, target(row.target)), row.performed);
    EXPECT_EQ(text(row.target), QString::fromUtf16(row.textAfter));
    const QString clipboard = QString::fromUtf16(row.clipboardAfter);
    // For composerPastes the row says "", so the clipboard must still hold "clip". For
    // composerCuts it says "hello", the text that was cut.
    EXPECT_EQ(QApplication::clipboard()->text(), clipboard.isEmpty() ? QStringLiteral("clip") : clipboard);
}

// All text is selected at the start, so pasting into the composer replaces "hello" and leaves
// "clip", not both. The undo and redo rows expect false even for the editable composer: text put
// in by setText must leave no history. A refused command must change neither text nor clipboard.
const PerformCase performCases[] = {
    {"composerCopies", Command::copy, Target::composer, true, u"hello", u"hello"},
    {"composerCuts", Command::cut, Target::composer, true, u"", u"hello"},
    {"composerPastes", Command::paste, Target::composer, true, u"clip", u""},
    {"composerSelectsAll", Command::selectAll, Target::composer, true, u"hello", u""},
    {"composerWithNothingToUndo", Command::undo, Target::composer, false, u"hello", u""},
    {"composerWithNothingToRedo", Command::redo, Target::composer, false, u"hello", u""},
    {"messageCopies", Command::copy, Target::readOnlyMessage, true, u"message", u"message"},
    {"messageSelectsAll", Command::selectAll, Target::readOnlyMessage, true, u"message", u""},
    {"messageRefusesCut", Command::cut, Target::readOnlyMessage, false, u"message", u""},
    {"messageRefusesPaste", Command::paste, Target::readOnlyMessage, false, u"message", u""},
    {"messageRefusesUndo", Command::undo, Target::readOnlyMessage, false, u"message", u""},
    {"messageRefusesRedo", Command::redo, Target::readOnlyMessage, false, u"message", u""},
    {"readOnlyLineCopies", Command::copy, Target::readOnlyLineEdit, true, u"line", u"line"},
    {"readOnlyLineRefusesCut", Command::cut, Target::readOnlyLineEdit, false, u"line", u""},
    {"readOnlyLineRefusesPaste", Command::paste, Target::readOnlyLineEdit, false, u"line", u""},
    {"plainWidgetHasNoCopy", Command::copy, Target::plainWidget, false, u"", u""},
    {"plainWidgetHasNoUndo", Command::undo, Target::plainWidget, false, u"", u""},
    {"slotWidgetCopies", Command::copy, Target::slotWidget, true, u"", u""},
    {"slotWidgetHasNoPaste", Command::paste, Target::slotWidget, false, u"", u""},
};

INSTANTIATE_TEST_SUITE_P(Targets, PerformingACommand, testing::ValuesIn(performCases),
    [](const testing::TestParamInfo<PerformCase>& row) { return std::string(row.param.name); });

TEST(PerformingUndo, UndoesAndRedoesTypingInTheComposerUntilNothingIsLeft)
{
    ComposerTextView composer;
    // Typed as key events, since that creates the undo history that setText does not leave.
    QTest::keyClicks(&composer, QStringLiteral("ab"));
    ASSERT_EQ(composer.toPlainText(), QStringLiteral("ab"));
    // Both letters form one undo step, so a single undo empties the composer and the next one must
    // report false.
    EXPECT_TRUE(TarnwickKeyCommands::perform(Command::undo, composer));
    EXPECT_EQ(composer.toPlainText(), QString());
    EXPECT_FALSE(TarnwickKeyCommands::perform(Command::undo, composer)) << "nothing left to undo";
    EXPECT_TRUE(TarnwickKeyCommands::perform(Command::redo, composer));
    EXPECT_EQ(composer.toPlainText(), QStringLiteral("ab"));
    EXPECT_FALSE(TarnwickKeyCommands::perform(Command::redo, composer)) << "nothing left to redo";
}

TEST(PerformingACommandOnSlots, CountsTheSlotCall)
{
    SlotWidget widget;
    EXPECT_TRUE(TarnwickKeyCommands::perform(Command::copy, widget));
    EXPECT_EQ(widget.copies, 1);
}

} // namespace
} // namespace tarnwick

#include "StandardTextEditingCommandTest.moc"
