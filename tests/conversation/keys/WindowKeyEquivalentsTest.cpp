/*
 * Tests the editing shortcuts installed on a whole window, with real focus and key events. A press
 * should first become a command for the focused widget or, failing that, for an ancestor that
 * offers it. If nobody performs it, the callback given to installStandardTextEditing sees it, and
 * as that returns false here, the key goes on to the window. The fixture records both last stages,
 * in m_leftOver and keysReachingWindow, so each test can tell how far a key travelled.
 */
#include "conversation/keys/WindowKeyEquivalents.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/text/MessageTextView.h"
#include "support/KeyChords.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// A window that offers copy and select all itself, the end of the chain of ancestors, and counts
// the key presses that reach it.
class ConversationWindow final : public QWidget {
    Q_OBJECT

public:
    int copies = 0;
    int selections = 0;
    // Stays empty when a press was consumed before normal delivery brought it up to the window.
    QList<int> keysReachingWindow;

public Q_SLOTS:
    void copy() { ++copies; }
    void selectAll() { ++selections; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        keysReachingWindow.append(event->key());
        // Accepting ends the event's way here, so each press that arrives is recorded once.
        event->accept();
    }
};

class WindowKeyEquivalentsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The layout makes the three widgets children of m_window, which then owns and deletes
        // them. The pointers kept in the fixture must not be deleted.
        auto* layout = new QVBoxLayout(&m_window);
        m_message = new MessageTextView;
        m_message->setText(QStringLiteral("a message"));
        m_composer = new ComposerTextView;
        m_button = new QPushButton(QStringLiteral("Button"));
        m_button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(m_message);
        layout->addWidget(m_composer);
        layout->addWidget(m_button);
        // Takes the paste only if the data holds URLs. Returning false leaves the composer to
        // paste as text, as the plain text test shows.
        m_composer->onPasteAttachments = [this](const QMimeData& data) {
            m_pasted.append(data.urls());
            return data.hasUrls();
        };
        // Records the key and returns false to say it was not handled. Returning true would keep
        // the key from the window.
        WindowKeyEquivalents::installStandardTextEditing(m_window, [this](const QKeyEvent& event) {
            m_leftOver.append(event.key());
            return false;
        });
        m_window.show();
        m_window.activateWindow();
        // Keyboard focus depends on the window being active. A failure here ends SetUp and
        // GoogleTest skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        QApplication::clipboard()->setText(QStringLiteral("clip"));
    }

    void press(QWidget& focus, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        focus.setFocus();
        // The chord would prove nothing if the focus were elsewhere. A failed assertion leaves
        // only this helper, so no key is sent, but the calling test goes on.
        ASSERT_EQ(m_window.focusWidget(), &focus);
        test::pressChord(focus, key, modifiers);
    }

    ConversationWindow m_window;
    MessageTextView* m_message = nullptr;
    ComposerTextView* m_composer = nullptr;
    QPushButton* m_button = nullptr;
    QList<QUrl> m_pasted;
    QList<int> m_leftOver;
};

TEST_F(WindowKeyEquivalentsTest, CtrlCInAReadOnlyMessageCopiesItsSelection)
{
    m_message->selectAll();
    press(*m_message, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a message"));
    EXPECT_TRUE(m_window.keysReachingWindow.isEmpty());
    EXPECT_TRUE(m_leftOver.isEmpty());
}

TEST_F(WindowKeyEquivalentsTest, CtrlAInAReadOnlyMessageSelectsAllWithCapsLockToo)
{
    m_message->setFocus();
    // Built by hand because the press helper has no parameter for the native state, where 0x2 is
    // the Caps Lock bit on X11.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, 0, 0, 0x2, QStringLiteral("\x01"));
    QApplication::sendEvent(m_message, &event);
    EXPECT_EQ(m_message->textCursor().selectedText(), QStringLiteral("a message"));
}

TEST_F(WindowKeyEquivalentsTest, CtrlXInAReadOnlyMessageDoesNothingAndLetsTheKeyGoOn)
{
    m_message->selectAll();
    press(*m_message, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(m_message->toPlainText(), QStringLiteral("a message"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clip"));
    // The refused cut passes through both stages: first the callback, then the window's own key
    // handler.
    EXPECT_EQ(m_leftOver, QList<int> {Qt::Key_X});
    EXPECT_EQ(m_window.keysReachingWindow, QList<int> {Qt::Key_X});
}

TEST_F(WindowKeyEquivalentsTest, CtrlVInTheComposerOffersTheClipboardAsAttachmentsFirst)
{
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/picture.png"))});
    // The same path is also there as text. If the composer did not ask the callback first, it
    // would insert this text and the last check would fail.
    data->setText(QStringLiteral("/tmp/picture.png"));
    // The clipboard takes ownership of the data.
    QApplication::clipboard()->setMimeData(data);
    press(*m_composer, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_pasted, QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("/tmp/picture.png"))});
    EXPECT_EQ(m_composer->toPlainText(), QString());
}

TEST_F(WindowKeyEquivalentsTest, CtrlVInTheComposerPastesPlainText)
{
    press(*m_composer, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(m_pasted.isEmpty());
    EXPECT_EQ(m_composer->toPlainText(), QStringLiteral("clip"));
}

TEST_F(WindowKeyEquivalentsTest, CtrlZWithNothingToUndoIsLeftToTheWindow)
{
    press(*m_composer, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_leftOver, QList<int> {Qt::Key_Z});
}

TEST_F(WindowKeyEquivalentsTest, CtrlShiftZRedoesTypingInTheComposer)
{
    m_composer->setFocus();
    QTest::keyClicks(m_composer, QStringLiteral("typed"));
    // Forgets whatever the plain typing left in the record, so that the last check is about the
    // two chords alone.
    m_leftOver.clear();
    press(*m_composer, Qt::Key_Z, Qt::ControlModifier);
    // The five letters were typed in one run and go in a single undo step.
    EXPECT_EQ(m_composer->toPlainText(), QString());
    press(*m_composer, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_composer->toPlainText(), QStringLiteral("typed"));
    EXPECT_TRUE(m_leftOver.isEmpty());
}

TEST_F(WindowKeyEquivalentsTest, AltCtrlZIsNoEditingShortcut)
{
    m_composer->setFocus();
    QTest::keyClicks(m_composer, QStringLiteral("typed"));
    m_leftOver.clear();
    press(*m_composer, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    // The callback is offered the chord although it is no editing command, and the typed text must
    // survive.
    EXPECT_EQ(m_leftOver, QList<int> {Qt::Key_Z});
    EXPECT_EQ(m_composer->toPlainText(), QStringLiteral("typed"));
}

TEST_F(WindowKeyEquivalentsTest, CtrlCOnAButtonTravelsToTheWindow)
{
    // A button has no copy of its own, so the command has to climb to the window, whose slot
    // counts it.
    press(*m_button, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(m_window.copies, 1);
    EXPECT_TRUE(m_window.keysReachingWindow.isEmpty()) << "the press was consumed";
}

TEST_F(WindowKeyEquivalentsTest, WithoutAFocusWidgetTheWindowSelectsAll)
{
    // Showing the window may have given one of its children the focus, which has to go before the
    // window itself can be the target.
    if (QWidget* focus = m_window.focusWidget())
        focus->clearFocus();
    ASSERT_EQ(m_window.focusWidget(), nullptr);
    test::pressChord(m_window, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(m_window.selections, 1);
}

TEST_F(WindowKeyEquivalentsTest, KeysOfAnotherWindowAreLeftAlone)
{
    ComposerTextView other;
    other.show();
    QTest::keyClicks(&other, QStringLiteral("ab"));
    // This composer is a separate top-level window, so neither the callback nor the selectAll slot
    // of m_window may hear of its keys.
    test::pressChord(other, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(m_leftOver.isEmpty());
    EXPECT_EQ(m_window.selections, 0);
}

} // namespace
} // namespace tarnwick

#include "WindowKeyEquivalentsTest.moc"
