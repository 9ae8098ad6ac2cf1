// The transcript over a real view model streaming from the loopback fake backend, rendered after
// every change in a later event-loop turn, as a conversation view renders it.
#include "ChatViewModelFixture.h"
#include "TranscriptTestSupport.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "conversation/assistant/AssistantMessageContentView.h"
#include "conversation/attachments/AttachmentActionsMenu.h"
#include "conversation/attachments/FileAttachmentCardView.h"
#include "conversation/attachments/ImageAttachmentPreviewView.h"
#include "support/Alive.h"
#include "support/RunTask.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

// Counts widgets added to or removed from the transcript's document, its rows and everything in
// them, except inside a rendered answer (whose code blocks bring their copy buttons).
class RowChangeCounter final : public QObject {
public:
    // The filter sits on the application, so it also sees rows that are made after the counter,
    // without being installed on each. The document is held by reference and must outlive the
    // counter.
    explicit RowChangeCounter(const QWidget& document) : m_document(document)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~RowChangeCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

    int changes() const { return m_changes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // ChildAdded and ChildRemoved go to the parent, so `watched` is where the change happened.
        // A widget moved between two tracked parents counts twice. The ancestor walk comes last
        // because events from all over the application pass through here.
        if ((event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
            && static_cast<QChildEvent*>(event)->child()->isWidgetType() && isTracked(watched))
            ++m_changes;
        return false;
    }

private:
    // Climbs from the object to the root. The answer check comes before the document check, so
    // everything below an answer is left out even though it lies in the document. Replacing the
    // whole answer view still counts, because its parent is then the object watched.
    bool isTracked(const QObject* object) const
    {
        for (; object; object = object->parent()) {
            if (qobject_cast<const AssistantMarkdownContentView*>(object))
                return false;
            if (object == &m_document)
                return true;
        }
        return false;
    }

    const QWidget& m_document;
    int m_changes = 0;
};

QByteArray paragraph(int index)
{
    // The doubled backslashes leave \n as two characters in the bytes: an escape for the JSON of
    // the event, which becomes a line break when that is decoded.
    return "Paragraph " + QByteArray::number(index)
        + " of the answer, long enough to wrap over several lines in the list: it goes on about the chart, the"
          " regions and the quarters for a while.\\n\\n";
}

// Order of use: queue the backend's responses, call showViewModel, ask, then wait until the text
// is shown. Waiting for the view model to be idle is not enough, because the render it triggers
// may still be queued at that point.
class TranscriptStreaming : public ChatViewModelFixture {
protected:
    void SetUp() override
    {
        m_transcript = std::make_unique<ConversationTranscriptView>(
            ConversationTranscriptView::mainWindowTopInset, transcriptServices());
        m_transcript->resize(390, 300);
        m_transcript->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_transcript.get()));
    }

    void TearDown() override
    {
        // The view model goes before the base fixture tears down. Callbacks hold it weakly, so a
        // render still queued does not keep it alive.
        m_viewModel.reset();
        ChatViewModelFixture::TearDown();
    }

    // Every change renders once more in a later event-loop turn.
    void showViewModel()
    {
        m_viewModel = makeViewModel();
        m_viewModel->perform(ChatViewActions::StartNewChat {});
        std::weak_ptr<ChatViewModel> weak = m_viewModel;
        ConversationTranscriptView* transcript = m_transcript.get();
        // The view model holds this callback, so a shared pointer in it would be a cycle that
        // never frees. The transcript is the context object of the queued call, which is dropped
        // if the transcript is destroyed first. State is read when the call runs, so several
        // changes in one turn each render the newest state.
        m_viewModel->onChange = [transcript, weak] {
            QMetaObject::invokeMethod(
                transcript,
                [transcript, weak] {
                    if (const auto viewModel = weak.lock())
                        transcript->rebuildMessages(viewModel->state(), viewModel->currentSettings().chatFontSize);
                },
                Qt::QueuedConnection);
        };
        m_transcript->onRemoveAttachment = [weak](const QUuid& id) {
            if (const auto viewModel = weak.lock())
                viewModel->removeAttachment(id);
        };
    }

    // The last answer's text as the transcript shows it.
    QString shownAnswer() const
    {
        // Empty in three cases: no answer yet, no row for it yet, or a row without a Markdown
        // view. The waits rely on this to poll early.
        const auto answer = lastAssistantMessage(*m_viewModel);
        if (!answer)
            return {};
        const AssistantMessageContentView* view = m_transcript->assistantContentView(answer->id);
        return view && view->markdownView() ? view->markdownView()->rawText() : QString();
    }

    void waitUntilShown(const QString& prefix)
    {
        spinUntil([this, &prefix] { return shownAnswer().startsWith(prefix); });
        // A failing ASSERT returns from this helper alone; the test that called it goes on.
        ASSERT_TRUE(shownAnswer().startsWith(prefix)) << shownAnswer().toStdString();
    }

    void wheelUp()
    {
        QWidget* viewport = m_transcript->viewport();
        const QPointF position(viewport->width() / 2.0, viewport->height() / 2.0);
        // An angle delta of 120 is one notch of a usual wheel, away from the user, so the list
        // goes up. sendEvent delivers it at once, and the new position can be read straight after.
        QWheelEvent event(position, viewport->mapToGlobal(position), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    }

    int scrollValue() const { return m_transcript->verticalScrollBar()->value(); }

    std::unique_ptr<ConversationTranscriptView> m_transcript;
    std::shared_ptr<ChatViewModel> m_viewModel;
};

TEST_F(TranscriptStreaming, AStreamedAnswerGrowsInItsOwnRowWithoutTouchingTheOthers)
{
    onResponses(answer({"An earlier answer with `code`."}));
    FakeBackend::Script streamed {FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.created"})")};
    for (int index = 0; index < 12; ++index) {
        streamed.append(delta(paragraph(index)));
        // The pauses spread the deltas over about 180 ms (12 times 15), which gives the queued
        // renders turns in between; sent in one burst the answer could appear in a single step.
        streamed.append(FakeBackend::Pause {std::chrono::milliseconds(15)});
    }
    streamed.append(FakeBackend::event(R"({"type":"response.completed","response":{}})"));
    onResponses(streamed);
    showViewModel();
    ask(*m_viewModel, u"First question"_s);
    waitUntilIdle(*m_viewModel);
    waitUntilShown(u"An earlier answer"_s);

    ask(*m_viewModel, u"Second question"_s);
    waitUntilShown(u"Paragraph 0"_s);
    // Taken once the second answer has its row (two questions and two answers), so the creation of
    // that row is not counted; from here on just its text may change.
    const QList<QWidget*> rows = m_transcript->rows();
    ASSERT_EQ(rows.size(), 4);
    const RowChangeCounter counter(m_transcript->documentView());
    QStringList shownTexts;
    // The condition also samples: each poll that finds a new text records it. Its end needs both
    // halves, since the last render can come after the view model has gone idle.
    spinUntil([this, &shownTexts] {
        if (shownTexts.isEmpty() || shownTexts.constLast() != shownAnswer())
            shownTexts.append(shownAnswer());
        return !m_viewModel->state().isBusy && shownAnswer() == lastAssistantMessage(*m_viewModel)->text;
    });
    QCoreApplication::processEvents();

    EXPECT_TRUE(shownAnswer().startsWith(u"Paragraph 0"_s));
    EXPECT_TRUE(shownAnswer().contains(u"Paragraph 11"_s));
    // Polling can miss steps, so the check asks for more than 3 different texts, not for all 12.
    EXPECT_GT(shownTexts.size(), 3) << "the answer was shown growing";
    EXPECT_EQ(counter.changes(), 0);
    EXPECT_EQ(m_transcript->rows(), rows);
    EXPECT_EQ(scrollValue(), m_transcript->bottomOffset());
}

TEST_F(TranscriptStreaming, FollowingWhileAnAnswerStreams)
{
    FakeBackend::Script streamed {FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.created"})")};
    int next = 0;
    // Three groups of six paragraphs, each followed by a hold: 0 to 5, 6 to 11, 12 to 17.
    // Paragraph 18 comes after the last one. The stream stands still at a hold until the test
    // releases it by name, so scrolling happens at a known length.
    for (const QByteArray hold : {"one", "two", "three"}) {
        for (int index = 0; index < 6; ++index)
            streamed.append(delta(paragraph(next++)));
        streamed.append(FakeBackend::Hold {hold});
    }
    streamed.append(delta(paragraph(next)));
    streamed.append(FakeBackend::event(R"({"type":"response.completed","response":{}})"));
    onResponses(streamed);
    onResponses(answer({"Short."}));
    showViewModel();

    ask(*m_viewModel, u"Tell me a lot"_s);
    spinUntil([this] { return shownAnswer().contains(u"Paragraph 5"_s); });
    ASSERT_GT(m_transcript->bottomOffset(), 0);
    EXPECT_EQ(scrollValue(), m_transcript->bottomOffset());

    // Scrolled up while it streams: the position stays.
    wheelUp();
    const int userPosition = scrollValue();
    ASSERT_LT(userPosition, m_transcript->bottomOffset());
    const int bottomBefore = m_transcript->bottomOffset();
    m_backend.release("one");
    spinUntil([this] { return shownAnswer().contains(u"Paragraph 11"_s); });
    EXPECT_GT(m_transcript->bottomOffset(), bottomBefore);
    EXPECT_EQ(scrollValue(), userPosition);

    // Back to within 2 pixels of the bottom: the next deltas are followed again.
    // (A drag moves the slider position, which triggers a move action as the user's would.)
    m_transcript->verticalScrollBar()->setSliderPosition(m_transcript->bottomOffset() - 2);
    EXPECT_TRUE(m_transcript->isFollowingBottom());
    m_backend.release("two");
    spinUntil([this] { return shownAnswer().contains(u"Paragraph 17"_s); });
    EXPECT_EQ(scrollValue(), m_transcript->bottomOffset());

    // Scrolled up again, then a new message: the list jumps to the bottom.
    wheelUp();
    m_backend.release("three");
    waitUntilIdle(*m_viewModel);
    spinUntil([this] { return shownAnswer().contains(u"Paragraph 18"_s); });
    EXPECT_LT(scrollValue(), m_transcript->bottomOffset());
    ask(*m_viewModel, u"And now?"_s);
    waitUntilIdle(*m_viewModel);
    waitUntilShown(u"Short."_s);
    EXPECT_EQ(scrollValue(), m_transcript->bottomOffset());
}

// An answer that ends inside display math, closed only by the preprocessing rules.
constexpr char openFormulaAnswer[] = "The sum:\\n\\n$$\\n\\\\sum_{k=1}^{n} k = \\\\frac{n(n+1)}{2}";

class TranscriptCompletion : public TranscriptStreaming {
protected:
    // Asks, waits until the whole streamed text is shown, and gives the view showing it.
    AssistantMarkdownContentView* askAndShowOpenFormula(const QByteArray& hold)
    {
        // The whole text goes out before the hold, so the formula is fully received while the
        // stream is still open. A hold that is not released keeps it that way.
        onResponses({FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.created"})"),
            delta(openFormulaAnswer), FakeBackend::Hold {hold},
            FakeBackend::event(R"({"type":"response.completed","response":{}})")});
        showViewModel();
        ask(*m_viewModel, u"The sum of the first n numbers?"_s);
        spinUntil([this] { return shownAnswer().endsWith(u"{2}"_s); });
        const AssistantMessageContentView* row = m_transcript->assistantContentView(answerID());
        return row ? row->markdownView() : nullptr;
    }

    QUuid answerID() const
    {
        const auto answer = lastAssistantMessage(*m_viewModel);
        return answer ? answer->id : QUuid();
    }

    static bool showsSource(const AssistantMarkdownContentView& view)
    {
        // The literal command is in the document's text while the source is shown, and gone once
        // the formula is typeset.
        return view.document()->toPlainText().contains(u"\\sum"_s);
    }

    // The stream stalls: however long it waits, the formula shows its source.
    void expectSourceWhileStalled(const AssistantMarkdownContentView& view)
    {
        // A fixed wait, because the test is that nothing happens; qWait keeps the event loop
        // running, so renders and late results would get through. No resources awaited means the
        // source is there by choice, not because typesetting is slow.
        QTest::qWait(1500);
        EXPECT_TRUE(m_viewModel->state().isResponding);
        EXPECT_FALSE(view.isAnswerComplete());
        EXPECT_TRUE(showsSource(view));
        EXPECT_FALSE(view.awaitsResources());
    }

    void expectTypesetInPlace(const QPointer<AssistantMarkdownContentView>& view)
    {
        // The view may be deleted while this waits, so each turn looks at the guarded pointer
        // first and a vanished view ends the wait, to fail in the assertion.
        spinUntil(
            [&view] { return !view || (!showsSource(alive(view)) && !alive(view).awaitsResources()); }, mathLiveness);
        ASSERT_TRUE(view) << "the answer's view was made anew";
        EXPECT_TRUE(alive(view).isAnswerComplete());
        EXPECT_FALSE(showsSource(alive(view)));
        EXPECT_EQ(m_transcript->assistantContentView(answerID())->markdownView(), view.data());
    }

    static constexpr std::chrono::seconds mathLiveness {30};
};

TEST_F(TranscriptCompletion, AnAnswerEndingInsideDisplayMathIsTypesetOnceItsStreamEnds)
{
    const QPointer<AssistantMarkdownContentView> view = askAndShowOpenFormula("end");
    ASSERT_TRUE(view);
    expectSourceWhileStalled(alive(view));
    m_backend.release("end");
    waitUntilIdle(*m_viewModel);
    expectTypesetInPlace(view);
}

TEST_F(TranscriptCompletion, AStoppedAnswerEndingInsideDisplayMathIsTypeset)
{
    // This hold is not released in the test, so stopping is what ends the answer.
    const QPointer<AssistantMarkdownContentView> view = askAndShowOpenFormula("never");
    ASSERT_TRUE(view);
    expectSourceWhileStalled(alive(view));
    m_viewModel->perform(ChatViewActions::StopResponse {});
    expectTypesetInPlace(view);
    // The closing of the formula belongs to the rendering: the raw text still ends where the
    // stream did.
    EXPECT_TRUE(alive(view).rawText().endsWith(u"{2}"_s));
    spinUntil([this] { return m_backend.clientWentAway(0); });
}

class TranscriptMenus : public TranscriptStreaming {
protected:
    // A conversation holding an image and a file, imported as a drop would import them.
    void importImageAndFile()
    {
        const QString image = m_folder.filePath(u"picture.png"_s);
        ASSERT_TRUE(samplePicture(QSize(200, 120)).save(image));
        const QString text = m_folder.filePath(u"notes.txt"_s);
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("notes");
        file.close();
        QMimeData data;
        // The order matters: the image becomes row 0 and the file row 1, and the tests look them
        // up there.
        data.setUrls({QUrl::fromLocalFile(image), QUrl::fromLocalFile(text)});
        ASSERT_TRUE(m_viewModel->importAttachments(data));
        spinUntil([this] { return m_transcript->rows().size() == 2; });
        ASSERT_EQ(m_transcript->rows().size(), 2);
    }

    ImageAttachmentPreviewView* preview() const
    {
        return m_transcript->rows().isEmpty() ? nullptr
                                              : m_transcript->rows().at(0)->findChild<ImageAttachmentPreviewView*>();
    }
};

TEST_F(TranscriptMenus, RemoveFromConversationWhileTheMenuIsOpen)
{
    showViewModel();
    importImageAndFile();
    const QPointer<ImageAttachmentPreviewView> shown = preview();
    ASSERT_NE(shown, nullptr);
    alive(shown).showMoreActions();
    const QPointer<AttachmentActionsMenu> menu = &alive(shown).actionsMenu();
    ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu && alive(menu).isVisible(); }));
    // Runs the action while its own menu is open, so the row goes away under the widget that
    // started the removal.
    alive(menu).removeItem()->trigger();
    spinUntil([this] { return m_transcript->rows().size() == 1; });
    // processEvents alone can leave deleteLater() objects waiting for an outer event loop, so
    // their deletion is sent explicitly before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(menu.isNull());
    ASSERT_EQ(m_transcript->rows().size(), 1);
    EXPECT_NE(m_transcript->rows().at(0)->findChild<FileAttachmentCardView*>(), nullptr);
    EXPECT_EQ(m_viewModel->state().session->attachments.size(), 1);
}

TEST_F(TranscriptMenus, ARenderThatRebuildsTheRowsWhileTheMenuIsOpen)
{
    onResponses(answer({"Seen."}));
    showViewModel();
    importImageAndFile();
    auto* card = m_transcript->rows().at(1)->findChild<FileAttachmentCardView*>();
    ASSERT_NE(card, nullptr);
    const QPointer<AttachmentActionsMenu> cardMenu = &card->actionsMenu();
    card->showMoreActions();
    ASSERT_TRUE(QTest::qWaitFor([&cardMenu] { return cardMenu && alive(cardMenu).isVisible(); }));
    // A new message leaves the earlier rows as they are, the open menu too.
    ask(*m_viewModel, u"What are these?"_s);
    waitUntilIdle(*m_viewModel);
    waitUntilShown(u"Seen."_s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_FALSE(cardMenu.isNull());
    EXPECT_TRUE(alive(cardMenu).isVisible());
    EXPECT_EQ(m_transcript->rows().size(), 4);

    // Removing the image changes the first message: every row is made anew, the open menu's too.
    m_viewModel->removeAttachment(m_viewModel->state().session->attachments.at(0).id);
    spinUntil([this] { return m_transcript->rows().size() == 3; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cardMenu.isNull());
    // Row 0 is now the file, so the lookup for a preview finds none.
    EXPECT_EQ(preview(), nullptr);
    EXPECT_EQ(m_transcript->rows().size(), 3);
}

} // namespace
} // namespace tarnwick::test
