/*
 * Drives a conversation surface with key and mouse events, then checks what the picker, chip,
 * composer and buttons show and what the backend was sent. Keys go through type and press, which
 * let the event loop settle, so expectations can follow directly. The queued responses decide how
 * far an answer gets: one held at "end" keeps the view model responding until the test stops it or
 * releases the hold.
 */
#include "ConversationSurfaceFixture.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/quickactions/ConversationQuickActionViews.h"
#include "conversation/quickactions/QuickActionChipView.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/text/TailElidedLabel.h"
#include "support/RunTask.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

class ConversationKeyboard : public ConversationSurfaceFixture { };

// Keeps the order of the picker's rows, so comparing two lists checks the order of the matches as
// well as their names.
QStringList rowLabels(const Surface& surface)
{
    QStringList labels;
    for (const QuickActionRowView* row : surface.picker().rows())
        labels.append(row->quickAction().label);
    return labels;
}

// Counts from 0 at the top and returns -1 when no row is highlighted, which includes a picker
// without rows.
qsizetype highlightedRow(const Surface& surface)
{
    const QList<QuickActionRowView*> rows = surface.picker().rows();
    for (qsizetype index = 0; index < rows.size(); ++index) {
        if (rows.at(index)->showsHighlight())
            return index;
    }
    return -1;
}

// Type, pick a quick action from the keyboard, clear it again, let Escape reach the window, send,
// and stop the answer while it streams.
TEST_F(ConversationKeyboard, FromTheFirstSlashToAStoppedAnswer)
{
    // The answer has to be queued before the send further down. It stops at its hold, so the
    // surface stays in the responding state while the buttons are checked.
    onHeldAnswer();
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    ASSERT_EQ(surface.window->focusWidget(), &surface.composer()) << "the composer has the focus once shown";

    type(surface, u"/"_s);
    EXPECT_TRUE(surface.picker().isVisible());
    EXPECT_EQ(surface.picker().rows().size(), 6);
    // Six rows of 44 and a fixed 12 make 276; the filtered list below follows the same sum with
    // three rows, 144.
    EXPECT_EQ(surface.picker().height(), 276);
    EXPECT_EQ(highlightedRow(surface), 0);

    type(surface, u"ex"_s);
    const QStringList matches {u"Explain"_s, u"Extract Text"_s, u"Action Items"_s};
    EXPECT_EQ(rowLabels(surface), matches);
    EXPECT_EQ(surface.picker().height(), 3 * 44 + 12);

    press(surface, Qt::Key_Escape);
    EXPECT_FALSE(surface.picker().isVisible()) << "Escape closes the picker first";
    EXPECT_EQ(surface.composer().toPlainText(), u"/ex"_s) << "and keeps the slash text";
    EXPECT_EQ(surface.window->escapes, 0);

    // Backspace and "x" leave the text at "/ex" again, so the same three matches are expected. It
    // is the edit that reopens the picker, not a different query.
    press(surface, Qt::Key_Backspace);
    type(surface, u"x"_s);
    ASSERT_EQ(rowLabels(surface), matches) << "editing the slash word opens the picker again";
    press(surface, Qt::Key_Up);
    EXPECT_EQ(highlightedRow(surface), 2) << "up from the first row wraps to the last";
    press(surface, Qt::Key_Down);
    EXPECT_EQ(highlightedRow(surface), 0) << "down from the last row wraps to the first";
    press(surface, Qt::Key_Down);
    EXPECT_EQ(highlightedRow(surface), 1);
    // Position 3 is the end of "/ex", where the typing left the cursor.
    EXPECT_EQ(surface.composer().textCursor().position(), 3) << "the arrows went to the picker, not the text";

    type(surface, u" the receipt"_s);
    EXPECT_EQ(highlightedRow(surface), 1) << "more words keep the query and the highlight";
    // Row 1 is "Extract Text". Return takes that row, removes "/ex" and the space after it, and
    // leaves the remaining words as the prompt.
    press(surface, Qt::Key_Return);
    EXPECT_FALSE(surface.picker().isVisible());
    EXPECT_EQ(surface.state().selectedQuickAction->id, u"extractText"_s);
    EXPECT_TRUE(surface.chip().isVisible());
    EXPECT_EQ(surface.chip().label().text(), u"Extract Text \u00b7 text"_s);
    EXPECT_EQ(surface.composer().toPlainText(), u"the receipt"_s) << "the slash word is stripped";
    EXPECT_EQ(surface.state().inputText, u"the receipt"_s);
    // The chip adds 34 to the 48 of a single-line composer, 82 in all; clearing it brings back 48.
    EXPECT_EQ(surface.composerChrome().height(), 48 + 34);
    EXPECT_TRUE(m_backend.requests().isEmpty()) << "Return chose the action and sent nothing";

    press(surface, Qt::Key_Escape);
    EXPECT_FALSE(surface.chip().isVisible()) << "Escape then clears the chip";
    EXPECT_FALSE(surface.state().selectedQuickAction);
    EXPECT_EQ(surface.composer().toPlainText(), u"the receipt"_s);
    EXPECT_EQ(surface.composerChrome().height(), 48);
    // The two Escapes so far were used up by the picker and the chip, so the window has counted
    // none.
    EXPECT_EQ(surface.window->escapes, 0);

    press(surface, Qt::Key_Escape);
    EXPECT_EQ(surface.window->escapes, 1) << "and only then reaches the window";

    press(surface, Qt::Key_Return);
    // At the hold the partial text has gone out and the completion has not, so the checks below
    // see an answer in mid stream. Settling then lets the widgets catch up.
    spinUntil([this] { return m_backend.reachedHold(0, "end"); });
    settle();
    EXPECT_TRUE(requestBody(0).contains("the receipt"));
    EXPECT_EQ(surface.composer().toPlainText(), QString());
    EXPECT_TRUE(surface.state().isResponding);
    // One button serves for both sending and stopping, so this reference is read again after the
    // click to see it change back.
    const FirstMouseButton& send = surface.sendButton();
    EXPECT_EQ(send.accessibleName(), u"Stop response"_s);
    EXPECT_EQ(send.symbol(), ConversationSymbol::stopCircleFill);
    EXPECT_TRUE(send.isEnabled()) << "the stop button works while the view model is busy";
    EXPECT_EQ(send.tint(), ChromeColour(SemanticColour::systemRed));

    FirstMouseButton& model = surface.modelPickerButton();
    EXPECT_FALSE(model.isEnabled()) << "the model cannot change while an answer streams";
    EXPECT_EQ(model.tint(), ChromeColour(SemanticColour::tertiaryLabel));
    // The click is sent although the button is disabled, to show that no menu opens from it.
    QTest::mouseClick(&model, Qt::LeftButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    QTest::mouseClick(&surface.sendButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(surface.state().statusText, u"Stopped"_s);
    EXPECT_FALSE(surface.state().isResponding);
    EXPECT_EQ(send.accessibleName(), u"Send"_s);
    EXPECT_EQ(send.symbol(), ConversationSymbol::arrowUpCircleFill);
    EXPECT_TRUE(model.isEnabled());
    EXPECT_EQ(surface.window->focusWidget(), &surface.composer()) << "clicking the buttons leaves the focus alone";
    // The hold stays in force until here, so the "Stopped" status checked above comes from the
    // click and not from an answer that ran to its end.
    m_backend.release("end");
}

TEST_F(ConversationKeyboard, ReturnWhileAnAnswerStreamsKeepsTheDraftForAfterTheAnswer)
{
    // The responses are used in the order they are queued: the first question gets the held
    // answer, the second the plain one.
    onHeldAnswer();
    onResponses(answer({"Second answer"}));
    const Surface surface = makeSurface(ConversationSurfaceStyle::mainWindow);
    type(surface, u"first question"_s);
    press(surface, Qt::Key_Return);
    spinUntil([this] { return m_backend.reachedHold(0, "end"); });

    type(surface, u"second question"_s);
    EXPECT_EQ(surface.sendButton().accessibleName(), u"Stop response"_s) << "the button stops, it does not send";
    press(surface, Qt::Key_Return);
    EXPECT_EQ(surface.composer().toPlainText(), u"second question"_s) << "a refused send keeps the draft";
    EXPECT_EQ(surface.state().inputText, u"second question"_s);
    // The refused Return neither sends the draft nor puts it in a queue.
    EXPECT_EQ(m_backend.requests().size(), 1);

    m_backend.release("end");
    waitUntilIdle(*surface.viewModel);
    settle();
    // The end of the first answer does not send the draft by itself. It takes another Return, and
    // only then does the request count become 2.
    EXPECT_EQ(surface.composer().toPlainText(), u"second question"_s);
    EXPECT_TRUE(surface.sendButton().isEnabled());

    press(surface, Qt::Key_Return);
    waitUntilIdle(*surface.viewModel);
    ASSERT_EQ(m_backend.requests().size(), 2);
    EXPECT_TRUE(requestBody(1).contains("second question"));
    EXPECT_EQ(surface.composer().toPlainText(), QString());
    EXPECT_EQ(lastAssistantMessage(*surface.viewModel)->text, u"Second answer"_s);
}

TEST_F(ConversationKeyboard, ReturnWithNothingToSendChangesNothing)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    // Two spaces and the line break from Shift+Return give a text that is not empty but holds only
    // white space. The plain Return is refused without clearing it or adding a second break.
    type(surface, u"  "_s);
    press(surface, Qt::Key_Return, Qt::ShiftModifier);
    press(surface, Qt::Key_Return);
    EXPECT_EQ(surface.composer().toPlainText(), u"  \n"_s);
    EXPECT_TRUE(m_backend.requests().isEmpty());
    EXPECT_FALSE(surface.sendButton().isEnabled());
}

TEST_F(ConversationKeyboard, ShiftReturnBreaksTheLineAndEveryOtherReturnSends)
{
    onResponses(answer({"Fine"}));
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    type(surface, u"one"_s);
    press(surface, Qt::Key_Return, Qt::ShiftModifier);
    type(surface, u"two"_s);
    EXPECT_EQ(surface.state().inputText, u"one\ntwo"_s);
    // Control stands in for the other modifiers here: Return with it sends, where Shift would
    // break the line.
    press(surface, Qt::Key_Return, Qt::ControlModifier);
    waitUntilIdle(*surface.viewModel);
    ASSERT_EQ(m_backend.requests().size(), 1);
    // The body is compared in its JSON form, where the line break is written as a backslash and an
    // n; hence the raw string.
    EXPECT_TRUE(requestBody(0).contains(R"(one\ntwo)"));
}

} // namespace
} // namespace tarnwick::test
