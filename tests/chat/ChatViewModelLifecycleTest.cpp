/*
 * Checks when a chat view model announces its state, what the end of a conversation cleans up, and
 * how long a running answer keeps its view model alive. The recorder in the fixture stores one
 * copy of the state per change call, so the counts compared here are numbers of announcements.
 * Answers come from a scripted backend, and a hold in a script stops an answer midway until the
 * test releases it or the client leaves. Work on other threads or on the network arrives through
 * the event loop, so the tests spin on a condition before they look at its result.
 */
#include "ChatViewModelFixture.h"

#include "support/CaseName.h"
#include "support/RunTask.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>

#include <thread>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

class ChatViewModelLifecycle : public ChatViewModelFixture { };

TEST_F(ChatViewModelLifecycle, AFreshViewModelIsReadyAndHasAnnouncedNothing)
{
    auto viewModel = makeViewModel();
    const ChatViewState& state = viewModel->state();
    EXPECT_EQ(state.statusText, u"Ready"_s);
    EXPECT_FALSE(state.session);
    EXPECT_EQ(state.quotaActionStatus, QuotaActionStatus::idle());
    EXPECT_TRUE(state.assistantActivities.isEmpty());
    EXPECT_FALSE(viewModel->canSendCurrentInput());
    // Setting up a view model announces nothing, so a surface has to read the first state itself.
    EXPECT_EQ(m_recorder.count(), 0);
}

TEST_F(ChatViewModelLifecycle, EveryAssignmentIsAnnouncedAlsoWhenNothingChanged)
{
    auto viewModel = makeViewModel();
    viewModel->hideQuickActionPicker();
    // The picker was hidden already, yet three announcements arrive: the assignments are not
    // compared with the old values.
    EXPECT_EQ(m_recorder.count(), 3);

    viewModel->setSessionModel(TarnwickModel::gpt54Mini); // no conversation
    EXPECT_EQ(m_recorder.count(), 3);
    viewModel->perform(ChatViewActions::StartNewChat {});
    // How often a new chat announces itself is not the point here, so the next counts are taken
    // relative to this one.
    const qsizetype afterNewChat = m_recorder.count();
    viewModel->perform(ChatViewActions::SelectModel {TarnwickModel::gpt55}); // already set
    EXPECT_EQ(m_recorder.count(), afterNewChat);
    viewModel->perform(ChatViewActions::SelectModel {TarnwickModel::gpt54Mini});
    EXPECT_EQ(m_recorder.count(), afterNewChat + 1);
    EXPECT_EQ(viewModel->state().session->model, TarnwickModel::gpt54Mini);
}

TEST_F(ChatViewModelLifecycle, NewChatStartsAnEmptyConversationWithTheDefaultModel)
{
    auto viewModel = makeViewModel();
    viewModel->perform(ChatViewActions::StartNewChat {});
    // Text, quick action and model are all moved away from their defaults, so that the second new
    // chat has something to reset.
    viewModel->setInputText(u"draft"_s);
    viewModel->setSelectedQuickAction(QuickAction::all().at(1));
    viewModel->perform(ChatViewActions::SelectModel {TarnwickModel::gpt54Mini});
    const QUuid earlier = viewModel->state().session->id;

    viewModel->perform(ChatViewActions::StartNewChat {});

    const ChatViewState& state = viewModel->state();
    ASSERT_TRUE(state.session);
    EXPECT_NE(state.session->id, earlier);
    // The earlier conversation had been switched to gpt54Mini, so this shows that the choice is
    // not carried over.
    EXPECT_EQ(state.session->model, TarnwickModel::gpt55);
    EXPECT_TRUE(state.session->messages.isEmpty());
    EXPECT_TRUE(state.inputText.isEmpty());
    EXPECT_FALSE(state.selectedQuickAction);
    EXPECT_FALSE(state.isQuickActionPickerVisible);
    EXPECT_FALSE(state.errorMessage);
    EXPECT_FALSE(state.quotaExceededNotice);
    EXPECT_EQ(state.quotaActionStatus, QuotaActionStatus::idle());
    EXPECT_FALSE(state.isBusy);
    EXPECT_FALSE(state.isResponding);
    EXPECT_EQ(state.statusText, u"Ready"_s);

    viewModel->perform(ChatViewActions::CloseConversation {});
    EXPECT_FALSE(viewModel->state().session);
    EXPECT_EQ(viewModel->state().statusText, u"Ready"_s);
}

// How a conversation ends: the copies of its attachments go with it.
struct EndCase {
    const char* name;
    // Takes the pointer by reference so that a case can release the test's own pointer; resetting
    // a copy would leave the view model alive.
    void (*end)(std::shared_ptr<ChatViewModel>& viewModel);
};
using test::PrintTo;

class ConversationEnd : public ChatViewModelFixture, public testing::WithParamInterface<EndCase> { };

TEST_P(ConversationEnd, RemovesTheCopiesOfItsAttachments)
{
    const QString source = m_folder.filePath(u"notes.txt"_s);
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("notes") == 5);
    // Closing flushes the five bytes to disk before the import reads the file.
    file.close();
    auto viewModel = makeViewModel();
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(source)});
    ASSERT_TRUE(viewModel->importAttachments(dropped));
    ASSERT_EQ(viewModel->state().session->attachments.size(), 1);
    const QString copy = viewModel->state().session->attachments.front().localFileURL->toLocalFile();
    // The whole folder of the copy is watched, so an empty directory left behind fails the test as
    // well.
    const QString folder = QFileInfo(copy).absolutePath();
    ASSERT_TRUE(QFileInfo::exists(copy));
    ASSERT_TRUE(folder.startsWith(attachmentFolder()));

    // The pointer may be null after this call, so the checks below use only paths that were saved
    // before it.
    GetParam().end(viewModel);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(source)) << "the user's own file stays";
}

INSTANTIATE_TEST_SUITE_P(Ends, ConversationEnd,
    testing::Values(
        EndCase {"new chat",
            [](std::shared_ptr<ChatViewModel>& viewModel) { viewModel->perform(ChatViewActions::StartNewChat {}); }},
        EndCase {"close",
            [](std::shared_ptr<ChatViewModel>& viewModel) {
                viewModel->perform(ChatViewActions::CloseConversation {});
            }},
        EndCase {"surface released", [](std::shared_ptr<ChatViewModel>& viewModel) { viewModel.reset(); }}),
    CaseName());

TEST_F(ChatViewModelLifecycle, TheModelCannotChangeWhileAnAnswerRuns)
{
    // This hold is not released, so the answer keeps running until the test stops it.
    onResponses({FakeBackend::eventStreamHead(), FakeBackend::Hold {"never"}});
    auto viewModel = makeViewModel();
    viewModel->perform(ChatViewActions::StartNewChat {});
    ask(*viewModel, u"Question"_s);
    ASSERT_TRUE(viewModel->state().isResponding);

    viewModel->setSessionModel(TarnwickModel::gpt54Mini);
    EXPECT_EQ(viewModel->state().session->model, TarnwickModel::gpt55);
    // Stopping only after the backend has reached its hold makes sure that request 0 exists and is
    // in mid-answer; the last wait then sees its connection close.
    spinUntil([this] { return m_backend.reachedHold(0, "never"); });
    viewModel->perform(ChatViewActions::StopResponse {});
    spinUntil([this] { return m_backend.clientWentAway(0); });
}

TEST_F(ChatViewModelLifecycle, ASettingsChangeAsksTheSurfaceToRedraw)
{
    auto viewModel = makeViewModel();
    m_settingsStore.notifyDidChange();
    EXPECT_EQ(m_recorder.count(), 1); // on the GUI thread: before the post returns

    // join() blocks this thread without running its event loop, so the posted call cannot have
    // arrived by the next check.
    std::thread([this] { m_settingsStore.notifyDidChange(); }).join();
    EXPECT_EQ(m_recorder.count(), 1); // from another thread: later, on the GUI thread
    spinUntil([this] { return m_recorder.count() == 2; });

    // This notification is posted while the view model still lives but is delivered after its
    // release, the second one is sent after the release. Neither may add to the count of 2.
    std::thread([this] { m_settingsStore.notifyDidChange(); }).join();
    viewModel.reset();
    m_settingsStore.notifyDidChange();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_recorder.count(), 2); // a view model already gone is not touched
}

TEST_F(ChatViewModelLifecycle, ARunningAnswerKeepsItsViewModelAliveUntilItEnds)
{
    FakeBackend::Script held = answer({"Answer."});
    // The hold goes in right after the first part of the script, so the answer is still open when
    // the test gives up its pointer.
    held.insert(1, FakeBackend::Hold {"go"});
    onResponses(held);
    auto viewModel = makeViewModel();
    viewModel->perform(ChatViewActions::StartNewChat {});
    ask(*viewModel, u"Question"_s);
    // A weak pointer watches the view model without keeping it alive, so after the reset only the
    // running answer can be holding it.
    const std::weak_ptr<ChatViewModel> weak = viewModel;
    viewModel.reset();
    EXPECT_FALSE(weak.expired());

    m_backend.release("go");
    spinUntil([&weak] { return weak.expired(); });
    // The view model is gone by now, so the final text is read from the last recorded copy.
    EXPECT_EQ(m_recorder.states().constLast().session->messages.constLast().text, u"Answer."_s);
}

TEST_F(ChatViewModelLifecycle, TheChangeCallbackMayCloseTheConversationWhileAnAnswerStarts)
{
    onResponses(answer({"Answer."}));
    auto viewModel = makeViewModel();
    viewModel->perform(ChatViewActions::StartNewChat {});
    ChatViewModel& model = *viewModel;
    // A copy of the fixture's callback, because the assignment below replaces the original and the
    // states must still be recorded.
    const std::function<void()> record = model.onChange;
    bool closed = false;
    // Closes the conversation as soon as the answer shows its first activity.
    model.onChange = [&model, &record, &closed] {
        record();
        if (!closed && !model.state().assistantActivities.isEmpty()) {
            // Set before closing, since closing announces changes too and enters this callback
            // again; the nested calls then only record.
            closed = true;
            model.perform(ChatViewActions::CloseConversation {});
        }
    };

    ask(model, u"Question"_s);
    waitUntilIdle(model);
    ASSERT_TRUE(closed);
    EXPECT_EQ(model.state().session, std::nullopt);
    EXPECT_FALSE(model.state().isResponding);
    EXPECT_EQ(m_recorder.statusTexts().constLast(), u"Ready"_s);
}

TEST_F(ChatViewModelLifecycle, APreviewConversationIsLoadedReady)
{
    auto viewModel = makeViewModel();
    viewModel->loadPreviewSession();
    ASSERT_TRUE(viewModel->state().session);
    EXPECT_FALSE(viewModel->state().session->messages.isEmpty());
    EXPECT_EQ(viewModel->state().statusText, u"Ready"_s);
    // Activities, the notice and its status, the error, the session and the status.
    EXPECT_EQ(m_recorder.count(), 6);
}

} // namespace
} // namespace tarnwick::test
