/*
 * Checks which keys the composer handles itself, which it offers to the quick action picker and
 * which it passes on. Each row prepares the text and the callbacks, presses keys through a
 * function and states the calls and text expected afterwards. The callbacks count the requests and
 * answer whether the picker took the key; that answer decides if the composer goes on to submit,
 * cancel or move its cursor. An input method composition comes before all of this: Return and
 * Escape then end it without any callback.
 */
#include "conversation/text/ComposerTextView.h"
#include "support/CaseName.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tarnwick {
namespace {

using test::PrintTo;

// What the composer asked of its owner while keys were pressed.
struct Calls {
    int submits = 0;
    int cancels = 0;
    // Counts requests, including refused ones: a plain Return gives one confirm and one submit,
    // since the picker is asked first.
    int confirms = 0;
    int dismisses = 0;
    // The deltas in the order received, 1 for Down and -1 for Up.
    std::vector<int> moves = {};
    int escapesReachingParent = 0;
};

// A parent that sees the keys the composer lets go.
class Parent final : public QWidget {
public:
    int escapes = 0;

protected:
    // Qt offers a key event to the parent when the child ignores it. The base class isn't called,
    // so the event stops here after being counted.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
    }
};

struct Setup {
    bool pickerOpen = false; // the picker uses Up, Down, Return and Escape
    // False leaves the composer's callbacks unset, to check that it copes without an owner.
    bool callbacks = true;
    const char16_t* text = u"";
};

struct KeyCase {
    const char* name;
    Setup setup;
    std::function<void(ComposerTextView&)> keys;
    // What is expected; the rows name just the members that aren't zero, in the order of
    // declaration that C++ demands.
    Calls calls;
    const char16_t* textAfter;
    bool markedTextAfter = false;
    // The block is the zero-based paragraph holding the cursor, which tells a moved cursor from
    // one the picker kept in place.
    int cursorBlockAfter = -1; // -1: not checked
};

// Sends composition text as an input method would, with the cursor at its end. There is no commit
// string, so the text is displayed but isn't part of the document yet.
void compose(ComposerTextView& composer, const QString& preedit)
{
    QInputMethodEvent event(
        preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, static_cast<int>(preedit.size()), 1)});
    QApplication::sendEvent(&composer, &event);
}

void press(ComposerTextView& composer, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&composer, key, modifiers);
}

// For rows that need a single key press; the others write out their own steps.
auto keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return [key, modifiers](ComposerTextView& composer) { press(composer, key, modifiers); };
}

class ComposerKeys : public testing::TestWithParam<KeyCase> { };

TEST_P(ComposerKeys, FollowTheComposerRules)
{
    const KeyCase& row = GetParam();
    Parent parent;
    // Belongs to the parent, which deletes it and also receives the keys it ignores.
    auto* composer = new ComposerTextView(&parent);
    Calls calls;
    if (row.setup.callbacks) {
        const bool picker = row.setup.pickerOpen;
        composer->onSubmit = [&calls] { ++calls.submits; };
        composer->onCancel = [&calls] { ++calls.cancels; };
        // Returning true means the picker used the key and nothing must be submitted; false lets
        // the submit follow.
        composer->onConfirmQuickActionSelection = [&calls, picker] {
            ++calls.confirms;
            return picker;
        };
        // The same rule for Escape: true closes the picker alone, false lets the cancel follow.
        composer->onDismissQuickActionPicker = [&calls, picker] {
            ++calls.dismisses;
            return picker;
        };
        // With false the key goes on to move the text cursor, so "downWithoutThePicker" expects
        // both the call and block 1.
        composer->onMoveQuickActionSelection = [&calls, picker](int delta) {
            calls.moves.push_back(delta);
            return picker;
        };
    }
    composer->setText(QString::fromUtf16(row.setup.text));
    // Starts at the top so that Down has a line to go to; rows that type at the end move there
    // themselves.
    composer->moveCursor(QTextCursor::Start);
    row.keys(*composer);
    // Copied over so that it can be compared with the row like the other counts.
    calls.escapesReachingParent = parent.escapes;

    EXPECT_EQ(calls.submits, row.calls.submits);
    EXPECT_EQ(calls.cancels, row.calls.cancels);
    EXPECT_EQ(calls.confirms, row.calls.confirms);
    EXPECT_EQ(calls.dismisses, row.calls.dismisses);
    EXPECT_EQ(calls.moves, row.calls.moves);
    EXPECT_EQ(calls.escapesReachingParent, row.calls.escapesReachingParent);
    EXPECT_EQ(composer->toPlainText(), QString::fromUtf16(row.textAfter));
    EXPECT_EQ(composer->hasMarkedText(), row.markedTextAfter);
    if (row.cursorBlockAfter >= 0) {
        EXPECT_EQ(composer->textCursor().blockNumber(), row.cursorBlockAfter);
    }
}

// Qt marks keypad keys with a modifier, which must not be taken for Shift or keep the key from
// working.
constexpr auto keypad = Qt::KeypadModifier;

// Shift changes the meaning of a key: Shift+Return breaks the line and Shift+Down goes past the
// picker, neither with a callback. Ctrl, Alt and Super leave Return submitting.
const KeyCase keyCases[] = {
    {"returnSubmits", {.text = u"hi"}, keys(Qt::Key_Return), {.submits = 1, .confirms = 1}, u"hi"},
    {"keypadEnterSubmits", {.text = u"hi"}, keys(Qt::Key_Enter, keypad), {.submits = 1, .confirms = 1}, u"hi"},
    {"shiftReturnInsertsALineBreak", {.text = u"a"},
        [](ComposerTextView& c) {
            c.moveCursor(QTextCursor::End);
            press(c, Qt::Key_Return, Qt::ShiftModifier);
            // Typing after the break shows that the cursor moved to the new line: the text becomes
            // "a\nb", with the cursor in block 1.
            QTest::keyClicks(&c, QStringLiteral("b"));
        },
        {}, u"a\nb", false, 1},
    {"shiftKeypadEnterInsertsALineBreak", {.text = u"a"},
        [](ComposerTextView& c) {
            c.moveCursor(QTextCursor::End);
            press(c, Qt::Key_Enter, Qt::ShiftModifier | keypad);
        },
        {}, u"a\n", false, 1},
    {"ctrlReturnSubmits", {.text = u"hi"}, keys(Qt::Key_Return, Qt::ControlModifier), {.submits = 1, .confirms = 1},
        u"hi"},
    {"altReturnSubmits", {.text = u"hi"}, keys(Qt::Key_Return, Qt::AltModifier), {.submits = 1, .confirms = 1}, u"hi"},
    {"superReturnSubmits", {.text = u"hi"}, keys(Qt::Key_Return, Qt::MetaModifier), {.submits = 1, .confirms = 1},
        u"hi"},
    {"returnWithThePickerConfirmsInstead", {.pickerOpen = true, .text = u"/tr"}, keys(Qt::Key_Return), {.confirms = 1},
        u"/tr"},
    {"returnWithoutCallbacksDoesNothing", {.callbacks = false, .text = u"hi"}, keys(Qt::Key_Return), {}, u"hi"},
    {"returnDuringPreeditOnlyCommits", {},
        [](ComposerTextView& c) {
            compose(c, QStringLiteral("nihon"));
            press(c, Qt::Key_Return);
        },
        {}, u"nihon"},
    {"returnDuringPreeditThenAgainSubmits", {},
        [](ComposerTextView& c) {
            compose(c, QStringLiteral("nihon"));
            press(c, Qt::Key_Return);
            // The first Return was used up by committing the composition, so this one is an
            // ordinary Return and submits.
            press(c, Qt::Key_Return);
        },
        {.submits = 1, .confirms = 1}, u"nihon"},
    {"keypadEnterDuringPreeditOnlyCommits", {},
        [](ComposerTextView& c) {
            compose(c, QStringLiteral("nihon"));
            press(c, Qt::Key_Enter, keypad);
        },
        {}, u"nihon"},
    {"escapeCancels", {.text = u"hi"}, keys(Qt::Key_Escape), {.cancels = 1, .dismisses = 1}, u"hi"},
    {"escapeWithThePickerOnlyClosesIt", {.pickerOpen = true, .text = u"/"}, keys(Qt::Key_Escape), {.dismisses = 1},
        u"/"},
    {"escapeDuringPreeditEndsTheComposition", {.text = u"a"},
        [](ComposerTextView& c) {
            c.moveCursor(QTextCursor::End);
            compose(c, QStringLiteral("nihon"));
            // Drops the composition: "nihon" never reaches the document, "a" stays, and neither
            // the picker nor the owner hears of it.
            press(c, Qt::Key_Escape);
        },
        {}, u"a"},
    {"escapeWithoutCallbacksReachesTheParent", {.callbacks = false}, keys(Qt::Key_Escape), {.escapesReachingParent = 1},
        u""},
    {"downWithThePickerMovesTheHighlight", {.pickerOpen = true, .text = u"/\nsecond"}, keys(Qt::Key_Down),
        {.moves = {1}}, u"/\nsecond", false, 0},
    {"upWithThePickerMovesTheHighlight", {.pickerOpen = true, .text = u"/"}, keys(Qt::Key_Up), {.moves = {-1}}, u"/"},
    {"keypadDownWithThePickerMovesTheHighlight", {.pickerOpen = true, .text = u"/"}, keys(Qt::Key_Down, keypad),
        {.moves = {1}}, u"/"},
    {"downWithoutThePickerMovesTheCursor", {.text = u"ab\ncd"}, keys(Qt::Key_Down), {.moves = {1}}, u"ab\ncd", false,
        1},
    {"shiftDownBypassesThePicker", {.pickerOpen = true, .text = u"ab\ncd"}, keys(Qt::Key_Down, Qt::ShiftModifier), {},
        u"ab\ncd", false, 1},
    {"downWithoutCallbacksMovesTheCursor", {.callbacks = false, .text = u"ab\ncd"}, keys(Qt::Key_Down), {}, u"ab\ncd",
        false, 1},
    {"typingDuringPreeditKeepsComposing", {}, [](ComposerTextView& c) { compose(c, QStringLiteral("ni")); }, {}, u"",
        true},
};

INSTANTIATE_TEST_SUITE_P(Keys, ComposerKeys, testing::ValuesIn(keyCases), test::CaseName());

} // namespace
} // namespace tarnwick
