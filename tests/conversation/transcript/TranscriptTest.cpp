/*
 * Drives a real, shown transcript view through successive chat states and checks what it displays
 * and where it is scrolled. A state is built by hand, passed to rebuildMessages, then changed and
 * passed again, so the tests see which row widgets survive, which are replaced and how the scroll
 * position reacts. Row identity is checked by comparing widget pointers taken before and after a
 * render. Scroll tests compare the scroll bar's value with bottomOffset(), and move the list by
 * wheel, keys or the scroll bar. The view is asked directly after each call, without running the
 * event loop in between.
 */
#include "TranscriptTestSupport.h"

#include "conversation/assistant/AssistantActivityView.h"
#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "conversation/assistant/AssistantMessageContentView.h"
#include "conversation/attachments/AttachmentActionsMenu.h"
#include "conversation/attachments/FileAttachmentCardView.h"
#include "conversation/attachments/ImageAttachmentPreviewView.h"
#include "conversation/quota/QuotaExceededCard.h"
#include "conversation/rows/BubbleView.h"
#include "conversation/text/MessageTextView.h"
#include "conversation/text/WrappingLabel.h"
#include "support/Alive.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::assistantMessage;
using test::attachmentMessage;
using test::fileAttachment;
using test::imageAttachment;
using test::stateWith;
using test::userMessage;

// The size that render() passes on each call. A test of another size has to call rebuildMessages
// itself, as the one passing 17 does.
constexpr qreal fontSize = 13;

// GoogleTest builds a new fixture for each test, so no rows, scroll position or following state
// carry over from one test to the next.
class Transcript : public testing::Test {
protected:
    void SetUp() override
    {
        m_transcript = std::make_unique<ConversationTranscriptView>(
            ConversationTranscriptView::mainWindowTopInset, test::transcriptServices(m_files));
        // The window is kept low so that longConversation() overflows it while a couple of short
        // messages still fit. Tests that scroll rely on the first, ShortContentStaysAtTheTop on
        // the second.
        m_transcript->resize(390, 300);
        m_transcript->show();
        // Geometry and scroll values are read straight after a render, so the window has to be on
        // screen first. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_transcript.get()));
    }

    // Rebuilds the view at the standard font size and keeps a copy of the state in m_state. That
    // copy can share its strings with the caller's state, which matters to a test that checks
    // whether a string is shared.
    void render(const ChatViewState& state)
    {
        m_state = state;
        m_transcript->rebuildMessages(state, fontSize);
    }

    // The current offset from the top of the document. The list is at its bottom when this equals
    // bottomOffset().
    int scrollValue() const { return m_transcript->verticalScrollBar()->value(); }

    // The user scrolls with the mouse wheel over the list: positive notches move up.
    void wheel(int notches)
    {
        QWidget* viewport = m_transcript->viewport();
        const QPointF position(viewport->width() / 2.0, viewport->height() / 2.0);
        // Qt counts wheel angles in eighths of a degree, and 120 is one usual notch of 15 degrees:
        // wheel(2) sends 240, which scrolls up. The pixel delta stays null, so the angle is the
        // only distance the event carries.
        QWheelEvent event(position, viewport->mapToGlobal(position), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers the event before it returns, so callers can read the new scroll value
        // on their next line.
        QCoreApplication::sendEvent(viewport, &event);
    }

    // A long conversation: the list can scroll.
    ChatViewState longConversation()
    {
        // Four turns make eight messages, with questions at even indexes and answers at odd ones.
        // Tests rely on the last message being an answer when they append to messages.last().text.
        QList<ConversationMessage> messages;
        for (int turn = 0; turn < 4; ++turn) {
            messages.append(userMessage(u"Question %1"_s.arg(turn)));
            messages.append(
                assistantMessage(QString(u"A paragraph of the answer that wraps over lines.\n\n"_s).repeated(6)));
        }
        return stateWith(messages);
    }

    // Declared before the view, so it exists when SetUp() hands it to the services and is released
    // by the fixture only after the view is destroyed.
    std::shared_ptr<test::RecordingFileOpener> m_files = std::make_shared<test::RecordingFileOpener>();
    std::unique_ptr<ConversationTranscriptView> m_transcript;
    ChatViewState m_state;
};

// With no rows the document is stretched to the height of the viewport, which leaves nothing to
// scroll: bottomOffset() is the difference of the two, here 0.
TEST_F(Transcript, FirstRenderWithoutConversationHasNoRowsAndDoesNotScroll)
{
    render(ChatViewState());
    EXPECT_TRUE(m_transcript->rows().isEmpty());
    EXPECT_EQ(m_transcript->documentView().height(), m_transcript->viewport()->height());
    EXPECT_EQ(m_transcript->bottomOffset(), 0);
    EXPECT_EQ(scrollValue(), 0);
    EXPECT_EQ(m_transcript->minimumHeight(), 120) << "it gives way to a tall composer in a small window";
}

// One row follows the message rows, whichever of the three is set. The state gathers notice, error
// and quota notice step by step without clearing the earlier ones, so each render really puts them
// in competition.
TEST_F(Transcript, RowsFollowTheMessagesAndTheQuotaCardWinsOverTheErrorOverTheNotice)
{
    const ConversationAttachment image = imageAttachment(QSize(1000, 500));
    const ConversationAttachment file = fileAttachment(u"report.pdf"_s, u"application/pdf"_s, 12'345);
    ChatViewState state = stateWith({attachmentMessage(image), attachmentMessage(file), userMessage(u"What is this?"_s),
                                        assistantMessage(u"A **report**."_s)},
        {image, file});
    state.noticeMessage = u"Saving screenshots to a private folder instead."_s;
    render(state);
    QList<QWidget*> rows = m_transcript->rows();
    // Four messages and the one trailing row. The assertion is fatal because rows[4] is read next.
    ASSERT_EQ(rows.size(), 5);
    const auto* notice = rows[4]->findChild<WrappingLabel*>(u"noticeLabel"_s);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), u"Saving screenshots to a private folder instead."_s);
    EXPECT_TRUE(notice->colour() == ChromeColour(SemanticColour::secondaryLabel)) << "a notice is no error";

    // The notice message is still set. The count therefore has to stay at five, with the error
    // label taking the place of the notice label rather than joining it.
    state.errorMessage = u"The network connection was lost."_s;
    render(state);
    rows = m_transcript->rows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_NE(rows[0]->findChild<ImageAttachmentPreviewView*>(), nullptr);
    EXPECT_NE(rows[1]->findChild<FileAttachmentCardView*>(), nullptr);
    EXPECT_NE(rows[2]->findChild<MessageTextView*>(), nullptr);
    EXPECT_NE(rows[3]->findChild<AssistantMessageContentView*>(), nullptr);
    EXPECT_EQ(rows[4]->findChild<WrappingLabel*>(u"errorLabel"_s)->text(), u"The network connection was lost."_s);
    EXPECT_EQ(rows[4]->findChild<WrappingLabel*>(u"noticeLabel"_s), nullptr);

    // Now all three are set, and a default-constructed notice is enough to bring up the card. The
    // error label must be gone from the last row.
    state.quotaExceededNotice = QuotaExceededNotice {};
    render(state);
    rows = m_transcript->rows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_NE(rows[4]->findChild<QuotaExceededCardView*>(), nullptr);
    EXPECT_EQ(rows[4]->findChild<WrappingLabel*>(u"errorLabel"_s), nullptr);
}

// The gap depends on the row before: an answer that follows a question or an attachment starts 20
// pixels down in its row, while one that comes first or follows another answer starts at 0.
TEST_F(Transcript, AnAnswerAfterAUserMessageSitsLower)
{
    const ConversationAttachment image = imageAttachment(QSize(200, 100));
    render(stateWith({assistantMessage(u"Hello."_s), userMessage(u"Hi"_s), assistantMessage(u"After a question."_s),
                         assistantMessage(u"After an answer."_s), attachmentMessage(image),
                         assistantMessage(u"After an attachment."_s)},
        {image}));
    const QList<QWidget*> rows = m_transcript->rows();
    ASSERT_EQ(rows.size(), 6);
    const auto contentTop
        = [&rows](int index) { return rows[index]->findChild<AssistantMessageContentView*>()->geometry().top(); };
    EXPECT_EQ(contentTop(0), 0);
    EXPECT_EQ(contentTop(2), 20);
    EXPECT_EQ(contentTop(3), 0);
    // The message before this one is an attachment without a written question, and it counts as a
    // user message for the gap.
    EXPECT_EQ(contentTop(5), 20);
    // Answers run across the width, 20 pixels in from each side.
    const QRect answer = rows[3]->findChild<AssistantMessageContentView*>()->geometry();
    EXPECT_EQ(answer.left(), 20);
    // QRect::right() is the last column inside the rectangle, left + width - 1. In a row 390 wide,
    // a 20 pixel margin leaves columns 20 to 369, and 369 is 390 - 21.
    EXPECT_EQ(answer.right(), rows[3]->width() - 21);
}

TEST_F(Transcript, UserBubblesAreOnTheTrailingSideNeverWiderThanTheFraction)
{
    const ConversationMessage longMessage = userMessage(QString(u"a long question with many words "_s).repeated(20));
    // The last field names an attachment by a fresh id, and no attachments are passed to
    // stateWith, so the lookup finds nothing.
    const ConversationMessage unknownAttachment {
        QUuid::createUuid(), ConversationRole::user, QString(), std::nullopt, QUuid::createUuid()};
    render(stateWith({userMessage(u"Hi"_s), longMessage, userMessage(QString()), unknownAttachment}));
    const QList<QWidget*> rows = m_transcript->rows();
    ASSERT_EQ(rows.size(), 4);
    for (QWidget* row : rows) {
        const QRect bubble = row->findChild<BubbleView*>()->geometry();
        EXPECT_EQ(bubble.right(), row->width() - 21);
        // The limit is cut to whole pixels: a row 390 wide gives 343.2, so at most 343. The test
        // has to truncate in the same way, or the exact comparison for the long message below
        // would be off by one.
        EXPECT_LE(bubble.width(), static_cast<int>(row->width() * 0.88));
    }
    // A short message gets a bubble that fits its text, while the long one fills the limit
    // exactly. Together they show that the fraction is a maximum and not a fixed width.
    EXPECT_LT(rows[0]->findChild<BubbleView*>()->width(), 80);
    EXPECT_EQ(rows[1]->findChild<BubbleView*>()->width(), static_cast<int>(rows[1]->width() * 0.88));
    // An empty message, and one naming an attachment that is gone, read "...".
    EXPECT_EQ(rows[2]->findChild<MessageTextView*>()->toPlainText(), u"..."_s);
    EXPECT_EQ(rows[3]->findChild<MessageTextView*>()->toPlainText(), u"..."_s);
}

// An answer with neither text nor an activity entry still gets a Markdown view, so there is a view
// for the first text to go into. With an activity entry for its id it would show the activity, as
// the next test does.
TEST_F(Transcript, AnswerWithoutTextAndWithoutActivityShowsEmptyMarkdown)
{
    const ConversationMessage answer = assistantMessage(QString());
    render(stateWith({userMessage(u"Hi"_s), answer}));
    const AssistantMessageContentView* view = m_transcript->assistantContentView(answer.id);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->markdownView(), nullptr);
    EXPECT_EQ(view->markdownView()->rawText(), QString());
}

// Changes the answer, then the question, then the font size, and expects the same widgets after
// each step. Keeping them avoids rebuilding the whole list for each piece of a streamed answer.
TEST_F(Transcript, TextChangesUpdateTheRowsInPlace)
{
    const ConversationMessage question = userMessage(u"First"_s);
    ConversationMessage answer = assistantMessage(QString());
    ChatViewState state = stateWith({question, answer});
    state.assistantActivities.insert(answer.id, AssistantActivity {u"Thinking"_s});
    render(state);
    // Plain pointers are enough to prove reuse. A dropped row lives on until its deferred deletion
    // is delivered, so a newly made row cannot turn up at the same address in the meantime.
    const QList<QWidget*> rowsBefore = m_transcript->rows();
    AssistantMessageContentView* content = m_transcript->assistantContentView(answer.id);
    ASSERT_NE(content->activityView(), nullptr);
    EXPECT_EQ(content->activityView()->headline(), u"Thinking"_s);

    // The activity entry stays in the state. Text alone is what makes the answer switch to
    // Markdown, inside the same content view.
    state.session->messages[1].text = u"Partial"_s;
    render(state);
    EXPECT_EQ(m_transcript->rows(), rowsBefore);
    EXPECT_EQ(m_transcript->assistantContentView(answer.id), content);
    ASSERT_NE(content->markdownView(), nullptr);
    EXPECT_EQ(content->markdownView()->rawText(), u"Partial"_s);

    state.session->messages[0].text = u"First, edited"_s;
    render(state);
    EXPECT_EQ(m_transcript->rows(), rowsBefore);
    EXPECT_EQ(m_transcript->messageTextView(question.id)->toPlainText(), u"First, edited"_s);

    // A new font size reaches every row in place.
    m_transcript->rebuildMessages(state, 17);
    EXPECT_EQ(m_transcript->rows(), rowsBefore);
    EXPECT_EQ(m_transcript->messageTextView(question.id)->font().pixelSize(), 17);
    // The content pointer was taken before the first text arrived, so this also shows that the
    // view survived all three kinds of change.
    EXPECT_EQ(content->markdownView()->fontSize(), 17);
}

// QString shares its data between copies and duplicates it on the first write to a shared one. If
// the view kept a copy of the answer, each delta would first copy all the text so far, and the
// cost would grow with the length of the answer.
TEST_F(Transcript, AGrowingAnswerIsLeftForTheConversationToAppendToInPlace)
{
    ChatViewState state = stateWith({userMessage(u"First"_s), assistantMessage(u"The answer:\n\n"_s)});
    // Only the id is kept, not the message: a local ConversationMessage would hold a second
    // reference to the text.
    const QUuid answer = state.session->messages[1].id;
    state.isResponding = true;
    state.respondingMessageID = answer;
    // The pieces break off in different Markdown blocks: after a paragraph, inside an open code
    // fence, after a table's header, after a table row and in a last line with no line break.
    for (const QString& delta : {u"Some prose,\n\n"_s, u"```cpp\nint x = 1;\n"_s, u"```\n\n| a | b |\n|---|---|\n"_s,
             u"| 1 | 2 |\n"_s, u"and a last line."_s}) {
        state.session->messages[1].text += delta;
        // Calls the view directly, because render() would store a copy of the state in m_state,
        // and that copy could itself keep the string shared.
        m_transcript->rebuildMessages(state, fontSize);
        // Nothing the transcript keeps holds the answer's string: the next delta is not a copy of it.
        EXPECT_TRUE(state.session->messages[1].text.isDetached()) << delta.toStdString();
    }
    // Having kept no string, the view must still have taken in each piece: its raw text equals the
    // whole answer.
    EXPECT_EQ(m_transcript->assistantContentView(answer)->markdownView()->rawText(), state.session->messages[1].text);
}

// Both answers end in an unclosed block, a code fence and a formula, so the text cannot tell which
// one is finished. That has to come from isResponding and respondingMessageID.
TEST_F(Transcript, OnlyTheRespondingAnswerIsStillBeingWritten)
{
    const ConversationMessage earlier = assistantMessage(u"Run:\n\n```sh\nls"_s);
    const ConversationMessage streaming = assistantMessage(u"Then:\n\n$$\nx^2"_s);
    ChatViewState state = stateWith({userMessage(u"First"_s), earlier, userMessage(u"Second"_s), streaming});
    state.isResponding = true;
    state.respondingMessageID = streaming.id;
    render(state);
    AssistantMarkdownContentView* loaded = m_transcript->assistantContentView(earlier.id)->markdownView();
    AssistantMarkdownContentView* growing = m_transcript->assistantContentView(streaming.id)->markdownView();
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(growing, nullptr);
    EXPECT_TRUE(loaded->isAnswerComplete());
    EXPECT_FALSE(growing->isAnswerComplete());

    // The answer ended: the same rows, now complete.
    state.isResponding = false;
    state.respondingMessageID = std::nullopt;
    render(state);
    // The text did not change between the two renders. The end of the response alone has to reach
    // the existing view and mark it complete.
    EXPECT_EQ(m_transcript->assistantContentView(streaming.id)->markdownView(), growing);
    EXPECT_TRUE(growing->isAnswerComplete());
    EXPECT_TRUE(loaded->isAnswerComplete());
}

TEST_F(Transcript, AChangedQuotaStatusMakesOnlyTheCardAnew)
{
    ChatViewState state = stateWith({userMessage(u"Hi"_s), assistantMessage(QString())});
    state.quotaExceededNotice = QuotaExceededNotice {};
    render(state);
    const QList<QWidget*> rowsBefore = m_transcript->rows();
    // The messages and the notice stay as they were; the status is the only difference between the
    // two renders. The card is replaced to show it, while the two message rows keep their widgets.
    state.quotaActionStatus = QuotaActionStatus::opening();
    render(state);
    const QList<QWidget*> rowsAfter = m_transcript->rows();
    ASSERT_EQ(rowsAfter.size(), 3);
    EXPECT_EQ(rowsAfter[0], rowsBefore[0]);
    EXPECT_EQ(rowsAfter[1], rowsBefore[1]);
    EXPECT_NE(rowsAfter[2], rowsBefore[2]);
    EXPECT_EQ(rowsAfter[2]->findChild<QPushButton*>(u"quotaActionButton"_s)->text(), u"Opening..."_s);
}

// Covers rows being added at the end, removed from the end and replaced altogether, with the
// unaffected rows keeping their widgets in the first two cases.
TEST_F(Transcript, AQuestionAndItsAnswerJoiningMakeOnlyTheirOwnRows)
{
    const ConversationMessage question = userMessage(u"First"_s);
    const ConversationMessage answer = assistantMessage(u"An answer."_s);
    render(stateWith({question, answer}));
    const QList<QWidget*> earlier = m_transcript->rows();
    AssistantMessageContentView* earlierAnswer = m_transcript->assistantContentView(answer.id);

    const ConversationMessage next = userMessage(u"Second"_s);
    const ConversationMessage nextAnswer = assistantMessage(QString());
    // Reuses the same question and answer values, ids included, which lets the view match them to
    // the rows it already has.
    ChatViewState state = stateWith({question, answer, next, nextAnswer});
    state.assistantActivities.insert(nextAnswer.id, AssistantActivity {u"Thinking"_s});
    state.errorMessage = u"Something went wrong."_s;
    render(state);
    QList<QWidget*> rows = m_transcript->rows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.first(2), earlier);
    EXPECT_FALSE(earlier.contains(rows[2]));
    EXPECT_EQ(m_transcript->assistantContentView(answer.id), earlierAnswer);
    EXPECT_EQ(m_transcript->messageTextView(next.id)->toPlainText(), u"Second"_s);
    ASSERT_NE(m_transcript->assistantContentView(nextAnswer.id)->activityView(), nullptr);

    // The last two go again (the error with them); the rows before stay, their texts refreshed.
    state = stateWith({ConversationMessage {question.id, question.role, u"First, edited"_s, {}, {}}, answer});
    render(state);
    rows = m_transcript->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows, earlier);
    EXPECT_EQ(m_transcript->messageTextView(question.id)->toPlainText(), u"First, edited"_s);
    // A lookup by the id of a message that has left gives null, not a view that is waiting to be
    // deleted.
    EXPECT_EQ(m_transcript->assistantContentView(next.id), nullptr);
    EXPECT_EQ(m_transcript->messageTextView(next.id), nullptr);

    // Another conversation: every row is new.
    render(stateWith({userMessage(u"First"_s), assistantMessage(u"An answer."_s)}));
    // The texts are those of the first render, so equal text alone does not let a message take
    // over an old row.
    for (QWidget* row : m_transcript->rows())
        EXPECT_FALSE(earlier.contains(row));
}

// The message stays the same throughout and only the attachment data changes, so the view has to
// notice changes in the attachment list as well as in the messages.
TEST_F(Transcript, AnAttachmentRowFollowsItsAttachmentsCurrentData)
{
    ConversationAttachment image = imageAttachment(std::nullopt);
    const ConversationMessage marker = attachmentMessage(image);
    ChatViewState state = stateWith({marker}, {image});
    render(state);
    auto* preview = m_transcript->rows().at(0)->findChild<ImageAttachmentPreviewView*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->actionsMenu().openItem()->isEnabled());
    // The size used while neither picture nor dimensions are known.
    EXPECT_EQ(preview->size(), QSize(120, 80));

    // The file and the thumbnail arrive for the same attachment: the row shows them.
    image.localFileURL = QUrl::fromLocalFile(u"/tmp/shot.png"_s);
    image.thumbnail = test::samplePicture(QSize(1000, 500));
    // The state holds its own copy of the attachment, so the changed one has to be put back into
    // it before rendering.
    state.session->attachments = {image};
    render(state);
    // The preview is looked up again because the test leaves open whether the row was updated or
    // made anew; the earlier pointer may belong to a dropped row.
    preview = m_transcript->rows().at(0)->findChild<ImageAttachmentPreviewView*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->actionsMenu().openItem()->isEnabled());
    EXPECT_TRUE(preview->actionsMenu().copyImageItem()->isEnabled());
    // The 1000 by 500 thumbnail is scaled by 0.28 to a width of 280, which keeps its two to one
    // shape and gives a height of 140.
    EXPECT_EQ(preview->size(), QSize(280, 140));

    // The attachment is removed but its message stays: an empty bubble, no stale preview.
    state.session->attachments.clear();
    render(state);
    ASSERT_EQ(m_transcript->rows().size(), 1);
    EXPECT_EQ(m_transcript->rows().at(0)->findChild<ImageAttachmentPreviewView*>(), nullptr);
    EXPECT_EQ(m_transcript->rows().at(0)->findChild<MessageTextView*>()->toPlainText(), u"..."_s);
}

// A dropped row is hidden at once but deleted later, so a pointer to it that is still in use
// during the rebuild does not dangle.
TEST_F(Transcript, RemovedRowsGoAwayThroughTheEventLoop)
{
    render(stateWith({userMessage(u"Hi"_s)}));
    // QPointer turns null when its object is destroyed, which tells a row that is merely hidden
    // from one that is gone.
    const QPointer<QWidget> old = m_transcript->rows().at(0);
    render(stateWith({userMessage(u"Hello"_s)}));
    ASSERT_FALSE(old.isNull());
    EXPECT_TRUE(test::alive(old).isHidden());
    // Delivers the pending deletions right away. No event loop runs in the test body to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST_F(Transcript, ShortContentStaysAtTheTop)
{
    render(stateWith({userMessage(u"Hi"_s), assistantMessage(u"Hello."_s)}));
    EXPECT_EQ(m_transcript->bottomOffset(), 0);
    EXPECT_EQ(scrollValue(), 0);
    // The document is never shorter than the viewport, so short content leaves free space below
    // the rows instead of being pushed down to the bottom edge.
    EXPECT_EQ(m_transcript->documentView().height(), m_transcript->viewport()->height());
    // The rows start below the top inset.
    EXPECT_EQ(m_transcript->rows().at(0)->geometry().top(), ConversationTranscriptView::mainWindowTopInset);
}

TEST_F(Transcript, DocumentHeightIsTheRowsWithTheirInsets)
{
    render(longConversation());
    const QList<QWidget*> rows = m_transcript->rows();
    // QRect::bottom() is the last line inside the rectangle, hence the 1: a row at top 100 with
    // height 40 has bottom 139 and ends at 140.
    const int last = rows.constLast()->geometry().bottom() + 1;
    EXPECT_EQ(m_transcript->documentView().height(), last + ConversationTranscriptView::messageListInset);
    EXPECT_EQ(m_transcript->bottomOffset(), m_transcript->documentView().height() - m_transcript->viewport()->height());
    // A first render of a long conversation starts at its end, before the user has scrolled at
    // all.
    EXPECT_EQ(scrollValue(), m_transcript->bottomOffset());
}

TEST_F(Transcript, FollowingStopsWhenTheUserScrollsUpAndResumesAtTheBottom)
{
    ChatViewState state = longConversation();
    render(state);
    // There must be plenty of room above, or one notch up might not take the list clear of the
    // bottom.
    ASSERT_GT(m_transcript->bottomOffset(), 200);
    EXPECT_EQ(scrollValue(), m_transcript->bottomOffset());

    wheel(1);
    const int userPosition = scrollValue();
    EXPECT_LT(userPosition, m_transcript->bottomOffset());
    EXPECT_FALSE(m_transcript->isFollowingBottom());

    // The answer grows: the list keeps where the user left it.
    QString& answer = state.session->messages.last().text;
    answer += u"More text that streams in.\n\nAnd more."_s;
    render(state);
    // While following is off, growth moves the bottom away and the scroll value stays put, so the
    // text being read does not shift.
    EXPECT_EQ(scrollValue(), userPosition);
    EXPECT_LT(scrollValue(), m_transcript->bottomOffset());

    // Back to within 2 pixels of the bottom: following resumes with the next change.
    m_transcript->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    // Following is back on as soon as the scroll bar gets there, before the next render.
    // triggerAction() stands for a move by the user here, unlike the plain setValue() in
    // MovesTheListMakesItselfNeverStopFollowing.
    EXPECT_TRUE(m_transcript->isFollowingBottom());
    answer += u"\n\nAnother paragraph."_s;
    render(state);
    EXPECT_EQ(scrollValue(), m_transcript->bottomOffset());
}

// Text added to an existing answer leaves a scrolled-up list alone, but an added message brings it
// back to the bottom and turns following on again.
TEST_F(Transcript, ANewMessageWhileScrolledUpJumpsToTheBottom)
{
    ChatViewState state = longConversation();
    render(state);
    wheel(2);
    ASSERT_FALSE(m_transcript->isFollowingBottom());
    state.session->messages.append(userMessage(u"Next question"_s));
    render(state);
    EXPECT_TRUE(m_transcript->isFollowingBottom());
    EXPECT_EQ(scrollValue(), m_transcript->bottomOffset());
}

TEST_F(Transcript, MovesTheListMakesItselfNeverStopFollowing)
{
    ChatViewState state = longConversation();
    render(state);
    // setValue() involves no wheel, key or slider action, so it stands for a move by the program.
    // The list is then at the top and still following, and the next render takes it back to the
    // bottom.
    m_transcript->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(m_transcript->isFollowingBottom());
    state.session->messages.last().text += u" More."_s;
    render(state);
    EXPECT_EQ(scrollValue(), m_transcript->bottomOffset());
}

TEST_F(Transcript, ARestoredPositionIsClampedToTheNewBottom)
{
    ChatViewState state = longConversation();
    render(state);
    wheel(1);
    ASSERT_FALSE(m_transcript->isFollowingBottom());
    // The rows get shorter: the position the user left is past the new bottom.
    state.session->messages.last().text = u"Short."_s;
    // Of eight messages this is index 5, the answer of the third turn. Shortening two answers
    // takes away more height than the one notch the user scrolled up.
    state.session->messages[state.session->messages.size() - 3].text = u"Short."_s;
    render(state);
    // The position to restore no longer exists, so the list ends at the largest offset the shorter
    // document allows.
    EXPECT_EQ(scrollValue(), m_transcript->bottomOffset());
}

TEST_F(Transcript, KeysScrollLikeTheWheel)
{
    render(longConversation());
    QTest::keyClick(m_transcript.get(), Qt::Key_PageUp);
    EXPECT_LT(scrollValue(), m_transcript->bottomOffset());
    EXPECT_FALSE(m_transcript->isFollowingBottom());
    // More presses than the one page up needs. The extra ones stop at the bottom, so the result
    // does not hang on the exact length of a page.
    for (int press = 0; press < 3; ++press)
        QTest::keyClick(m_transcript.get(), Qt::Key_PageDown);
    EXPECT_EQ(scrollValue(), m_transcript->bottomOffset());
    EXPECT_TRUE(m_transcript->isFollowingBottom());
}

TEST_F(Transcript, NothingMovesSideways)
{
    render(longConversation());
    EXPECT_EQ(m_transcript->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(m_transcript->documentView().width(), m_transcript->viewport()->width());
    // The bar is hidden even though this conversation scrolls. Its value and range still work,
    // which is what the other tests read.
    EXPECT_FALSE(m_transcript->verticalScrollBar()->isVisible());
}

// Clicks the real controls inside the rows and checks that the calls arrive at the callbacks set
// on the transcript.
TEST_F(Transcript, TheQuotaButtonAndRemoveReachTheOwner)
{
    const ConversationAttachment file = fileAttachment(u"notes.txt"_s, u"text/plain"_s, 10);
    ChatViewState state = stateWith({attachmentMessage(file)}, {file});
    state.quotaExceededNotice = QuotaExceededNotice {};
    int quotaActions = 0;
    QList<QUuid> removed;
    m_transcript->onStartQuotaAction = [&quotaActions] { ++quotaActions; };
    m_transcript->onRemoveAttachment = [&removed](const QUuid& id) { removed.append(id); };
    render(state);
    // Row 0 is the attachment and row 1 the quota card that follows the messages.
    m_transcript->rows().at(1)->findChild<QPushButton*>(u"quotaActionButton"_s)->click();
    EXPECT_EQ(quotaActions, 1);
    m_transcript->rows().at(0)->findChild<FileAttachmentCardView*>()->actionsMenu().removeItem()->trigger();
    // The callback gets the id of the attachment, not that of the message that shows it.
    EXPECT_EQ(removed, QList<QUuid> {file.id});
}

} // namespace
} // namespace tarnwick
