/*
 * Drives the chat view model through screenshot captures and file imports, with shell scripts in
 * place of the screenshot tool and a fake backend for answers. The capture tests perform an
 * action, spin until the model is idle and then compare its state with what the callbacks and the
 * state recorder collected. Where one action supersedes a capture, the test first waits until the
 * hanging script is running, so that a live process is interrupted. It then waits for the old work
 * to end before it checks that nothing came late.
 */
#include "ChatViewModelFixture.h"

#include "support/CaseName.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

#include <csignal>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

using tarnwick::test::PrintTo;

using ChatViewActions::CaptureScreenshot;

// Collects what the two capture callbacks report, so a test can tell a completed, a failed and a
// silently dropped capture apart. A superseded capture should leave both records untouched.
class ChatViewModelCapture : public ChatViewModelFixture {
protected:
    // An empty tool makes the fixture fall back to its script that saves a PNG. The callbacks
    // write to this object, so the view model must be gone before the fixture is destroyed, which
    // the fixture's TearDown waits for.
    std::shared_ptr<ChatViewModel> makeWatchedViewModel(QString tool = {})
    {
        auto viewModel = makeViewModel(std::move(tool));
        // The raw pointer is deliberate: a shared one, stored in the view model's own callback,
        // would keep the model alive forever, and every wait for its weak pointer to expire would
        // hang.
        viewModel->onCaptureCompleted = [this, raw = viewModel.get()](const ConversationSession& session) {
            completed.append(session);
            busyWhenCompleted = raw->state().isBusy;
        };
        viewModel->onCaptureFailed = [this] { ++failures; };
        return viewModel;
    }

    // A program that hangs the first time it runs and saves a PNG every later time.
    QString hangingOnce() const
    {
        // %1 is the marker path and %2 the sample image, while $3 is the argument that names the
        // output file. The pid is written to a temporary name and then moved, so the marker never
        // appears half written. exec keeps the shell's pid for sleep, so the number in the marker
        // is that of the process that hangs.
        return m_tools.script(u"hanging-once"_s,
            u"if [ -e '%1' ]; then cp '%2' \"$3\"; exit 0; fi\n"
            "echo $$ > '%1.tmp' && mv '%1.tmp' '%1'\nexec sleep 600"_s.arg(
                m_tools.startedMarker(), m_tools.samplePNG()));
    }

    // The hanging program's process id once it runs.
    qint64 waitForHangingProgram() const
    {
        // Waiting for the marker to exist is enough, because the script moves it into place with
        // the pid already inside.
        spinUntil([this] { return QFileInfo::exists(m_tools.startedMarker()); });
        QFile marker(m_tools.startedMarker());
        marker.open(QIODevice::ReadOnly);
        return marker.readAll().trimmed().toLongLong();
    }

    // Signal 0 delivers nothing and only asks whether the process exists. An ended child that its
    // parent has not reaped still counts as existing, so this turns true only after the reaping.
    static bool processGone(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0; }

    // Lets go of the view model and runs until every task that held it has ended.
    static void releaseAndWaitForTasks(std::shared_ptr<ChatViewModel>& viewModel)
    {
        // The caller must hold the only reference outside the tasks, or the pointer never expires.
        // The reset also clears the caller's own variable, so copy any state that is needed later
        // beforehand.
        const std::weak_ptr<ChatViewModel> weak = viewModel;
        viewModel.reset();
        spinUntil([&weak] { return weak.expired(); });
    }

    QList<ConversationSession> completed;
    // Sampled inside the callback, because by the time a test looks at the state the model is
    // already idle.
    bool busyWhenCompleted = false;
    int failures = 0;
};

TEST_F(ChatViewModelCapture, AScreenshotStartsANewConversation)
{
    auto viewModel = makeWatchedViewModel();
    viewModel->perform(CaptureScreenshot {false});
    // No event loop has run since perform, so the status and the busy flag must be set before it
    // returns. Otherwise waitUntilIdle could return before the capture had begun.
    EXPECT_EQ(viewModel->state().statusText, u"Select a screenshot region..."_s);
    EXPECT_TRUE(viewModel->state().isBusy);
    waitUntilIdle(*viewModel);

    const ChatViewState& state = viewModel->state();
    ASSERT_TRUE(state.session);
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed.at(0).id, state.session->id);
    // Completion is reported while the model is still busy, so a wait for idle cannot end before
    // the callback has run.
    EXPECT_TRUE(busyWhenCompleted);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(state.session->model, TarnwickModel::gpt55);
    EXPECT_TRUE(state.session->anchorPoint);
    ASSERT_EQ(state.session->attachments.size(), 1);
    const ConversationAttachment& screenshot = state.session->attachments.at(0);
    EXPECT_EQ(screenshot.kind, ConversationAttachment::Kind::image);
    EXPECT_EQ(screenshot.mimeType, u"image/png"_s);
    // Not a managed copy: the file belongs to the user's screenshot folder, so removing the
    // attachment must leave it on disk.
    EXPECT_FALSE(screenshot.isManagedLocalCopy);
    ASSERT_TRUE(screenshot.localFileURL);
    EXPECT_EQ(QFileInfo(screenshot.localFileURL->toLocalFile()).absolutePath(), screenshotFolder());
    EXPECT_EQ(screenshot.filename, QFileInfo(screenshot.localFileURL->toLocalFile()).fileName());
    EXPECT_EQ(screenshot.byteCount, QFileInfo(screenshot.localFileURL->toLocalFile()).size());
    ASSERT_TRUE(screenshot.thumbnail);
    EXPECT_EQ(screenshot.thumbnail->size(), QSize(40, 30));
    ASSERT_EQ(state.session->messages.size(), 1);
    // A screenshot takes its place in the conversation as a message without text that points to
    // the attachment by id.
    EXPECT_EQ(state.session->messages.at(0).attachmentID, screenshot.id);
    EXPECT_TRUE(state.session->messages.at(0).text.isEmpty());
    EXPECT_EQ(state.statusText, u"Ready"_s);
    EXPECT_FALSE(state.errorMessage);
}

TEST_F(ChatViewModelCapture, AScreenshotJoinsTheCurrentConversationAndMovesItsAnchor)
{
    onResponses(answer({"An answer."}));
    auto viewModel = makeWatchedViewModel();
    viewModel->perform(ChatViewActions::StartNewChat {});
    // Differs from the default gpt55 in the settings, so the later check shows that an appended
    // capture keeps the conversation's model.
    viewModel->perform(ChatViewActions::SelectModel {TarnwickModel::gpt54Mini});
    ask(*viewModel, u"Question"_s);
    waitUntilIdle(*viewModel);
    // A copy, since the capture below changes the session.
    const ConversationSession before = *viewModel->state().session;
    EXPECT_FALSE(before.anchorPoint);

    viewModel->perform(CaptureScreenshot {true});
    waitUntilIdle(*viewModel);

    const ConversationSession& after = *viewModel->state().session;
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.model, TarnwickModel::gpt54Mini);
    EXPECT_TRUE(after.anchorPoint);
    // The question, its answer and then the message that carries the screenshot.
    ASSERT_EQ(after.messages.size(), 3);
    EXPECT_EQ(after.messages.at(0).text, u"Question"_s);
    EXPECT_EQ(after.messages.at(1).text, u"An answer."_s);
    EXPECT_EQ(after.messages.at(2).attachmentID, after.attachments.at(0).id);
    EXPECT_EQ(completed.size(), 1);
}

// The append flag needs a conversation to append to. Without one the capture begins a new one with
// the default model, just as it does with the flag off.
TEST_F(ChatViewModelCapture, AppendingWithoutAConversationStartsOne)
{
    auto viewModel = makeWatchedViewModel();
    viewModel->perform(CaptureScreenshot {true});
    waitUntilIdle(*viewModel);
    ASSERT_TRUE(viewModel->state().session);
    EXPECT_EQ(viewModel->state().session->model, TarnwickModel::gpt55);
    EXPECT_EQ(viewModel->state().session->messages.size(), 1);
}

TEST_F(ChatViewModelCapture, AnUnusableFolderIsReportedAfterTheScreenshotIsAdded)
{
    TarnwickSettings settings = m_settingsStore.load();
    // This folder is never created, so the capture has to fall back to the Desktop folder that the
    // fixture did create.
    settings.screenshotDirectory = QUrl::fromLocalFile(m_folder.filePath(u"missing"_s));
    m_settingsStore.save(settings);
    auto viewModel = makeWatchedViewModel();

    viewModel->perform(CaptureScreenshot {false});
    waitUntilIdle(*viewModel);

    EXPECT_EQ(completed.size(), 1);
    // The message is a warning beside a success: the capture completed, the image is attached and
    // the status is back to Ready.
    EXPECT_EQ(viewModel->state().errorMessage,
        u"The selected screenshot folder is unavailable. Saving screenshots to Desktop instead."_s);
    EXPECT_EQ(viewModel->state().statusText, u"Ready"_s);
    EXPECT_EQ(QFileInfo(viewModel->state().session->attachments.at(0).localFileURL->toLocalFile()).absolutePath(),
        desktopFolder());
}

TEST_F(ChatViewModelCapture, WithoutADesktopTheScreenshotGoesToThePrivateFolderWithANotice)
{
    // A new home: the settings name the Desktop, which nobody has made yet.
    TarnwickSettings settings = m_settingsStore.load();
    settings.screenshotDirectory = QUrl::fromLocalFile(desktopFolder());
    m_settingsStore.save(settings);
    // The fixture's constructor made this folder. With it gone, both the chosen folder and the
    // Desktop fallback are missing, and only the private folder is left.
    ASSERT_TRUE(QDir(desktopFolder()).removeRecursively());
    auto viewModel = makeWatchedViewModel();

    viewModel->perform(CaptureScreenshot {false});
    waitUntilIdle(*viewModel);

    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(viewModel->state().errorMessage, std::nullopt) << "nothing failed";
    // This fallback goes to the notice and leaves the error empty, unlike the fallback to Desktop,
    // which is reported as an error.
    EXPECT_EQ(viewModel->state().noticeMessage,
        u"The selected screenshot folder and Desktop are unavailable. Saving screenshots to a private folder instead."_s);
    EXPECT_EQ(viewModel->state().statusText, u"Ready"_s);
    EXPECT_EQ(QFileInfo(viewModel->state().session->attachments.at(0).localFileURL->toLocalFile()).absolutePath(),
        privateFolder());

    // With the Desktop back, the chosen folder is usable again, so the second capture has no
    // reason to set a notice and the old one must be cleared.
    ASSERT_TRUE(QDir().mkpath(desktopFolder()));
    viewModel->perform(CaptureScreenshot {true});
    waitUntilIdle(*viewModel);
    EXPECT_EQ(viewModel->state().noticeMessage, std::nullopt) << "the next capture starts without it";
}

// One way for the tool to end without an image: the script body to run, and the status, error and
// number of failure callbacks expected from it. The name also names the script file.
struct EndingCase {
    const char* name;
    QString body;
    QString status;
    std::optional<QString> error;
    int failures;
};

class ChatViewModelCaptureEnding : public ChatViewModelCapture, public ::testing::WithParamInterface<EndingCase> { };

// Both endings must leave no session and no completion. They differ in whether the user sees an
// error and whether the failure callback runs.
TEST_P(ChatViewModelCaptureEnding, ADismissalIsQuietAndAFailureIsShown)
{
    auto viewModel = makeWatchedViewModel(m_tools.script(QString::fromUtf8(GetParam().name), GetParam().body));
    viewModel->perform(CaptureScreenshot {false});
    waitUntilIdle(*viewModel);
    EXPECT_EQ(viewModel->state().statusText, GetParam().status);
    EXPECT_EQ(viewModel->state().errorMessage, GetParam().error);
    EXPECT_EQ(failures, GetParam().failures);
    EXPECT_FALSE(viewModel->state().session);
    EXPECT_TRUE(completed.isEmpty());
}

// The first script exits with 1 and prints nothing, which counts as the user's dismissal. The
// second exits with 2 and pads its message with two spaces on each side, so the expected error
// also checks the trimming.
INSTANTIATE_TEST_SUITE_P(Tools, ChatViewModelCaptureEnding,
    ::testing::ValuesIn(std::vector<EndingCase> {
        {"dismissed", u"exit 1"_s, u"Ready"_s, std::nullopt, 0},
        {"failed", u"echo '  The display is gone.  ' >&2\nexit 2"_s, u"Error"_s, u"The display is gone."_s, 1},
    }),
    CaseName());

TEST_F(ChatViewModelCapture, ACaptureStopsAStreamingAnswerAndKeepsItsText)
{
    FakeBackend::Script held = answer({"Partial"});
    // The script has four parts: head, created, the delta and completed. Inserting at 4 - 1 = 3
    // puts the hold just before completed, and as nothing releases it, only the capture can end
    // this answer.
    held.insert(held.size() - 1, FakeBackend::Hold {"never"});
    onResponses(held);
    auto viewModel = makeWatchedViewModel(m_tools.hanging());
    viewModel->perform(ChatViewActions::StartNewChat {});
    ask(*viewModel, u"Question"_s);
    // The text must have arrived before the capture begins, or there would be nothing to keep.
    spinUntil([&viewModel] {
        const std::optional<ConversationMessage> message = lastAssistantMessage(*viewModel);
        return message && message->text == u"Partial"_s;
    });

    viewModel->perform(CaptureScreenshot {true});

    // Checked before the event loop runs again: the answer stops and the capture takes over the
    // busy state within perform itself.
    EXPECT_FALSE(viewModel->state().isResponding);
    EXPECT_TRUE(viewModel->state().isBusy);
    EXPECT_EQ(viewModel->state().statusText, u"Select a screenshot region..."_s);
    EXPECT_EQ(lastAssistantMessage(*viewModel)->text, u"Partial"_s);
    // The request must really be dropped at the backend, not just ignored by the view model.
    spinUntil([this] { return m_backend.clientWentAway(0); });
    // The pid is read before closing, since closing has to end this very process. Left alone it
    // would sleep for 600 seconds and hold up the fixture's TearDown.
    const qint64 pid = waitForHangingProgram();
    viewModel->perform(ChatViewActions::CloseConversation {});
    spinUntil([pid] { return processGone(pid); });
}

TEST_F(ChatViewModelCapture, ACaptureSupersededByANewerOneWritesNothing)
{
    auto viewModel = makeWatchedViewModel(hangingOnce());
    viewModel->perform(CaptureScreenshot {false});
    // The second capture runs the same script, which saves an image only if the marker exists.
    // Starting it before this wait ends could make both runs hang.
    const qint64 pid = waitForHangingProgram();

    viewModel->perform(CaptureScreenshot {false});
    waitUntilIdle(*viewModel);
    spinUntil([pid] { return processGone(pid); });
    // Copied because the view model is released below. The count is taken after the newer capture
    // has finished, so any state the older one still published would raise it.
    const ChatViewState after = viewModel->state();
    const qsizetype published = m_recorder.count();
    releaseAndWaitForTasks(viewModel);

    EXPECT_EQ(m_recorder.count(), published);
    // One completion for two captures: the superseded one calls neither the completion nor the
    // failure callback.
    EXPECT_EQ(completed.size(), 1);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(after.statusText, u"Ready"_s);
    EXPECT_FALSE(after.isBusy);
    EXPECT_EQ(after.session->attachments.size(), 1);
}

TEST_F(ChatViewModelCapture, ACaptureSupersededByCloseRecreatesNothing)
{
    auto viewModel = makeWatchedViewModel(m_tools.hanging());
    viewModel->perform(CaptureScreenshot {false});
    const qint64 pid = waitForHangingProgram();

    viewModel->perform(ChatViewActions::CloseConversation {});
    // Closing publishes its state before perform returns, so whatever comes after this count would
    // be from the stopped capture.
    const qsizetype published = m_recorder.count();
    releaseAndWaitForTasks(viewModel);

    // Needs no spin, because the capture's task must not end before its program has.
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(m_recorder.count(), published);
    EXPECT_FALSE(m_recorder.states().constLast().session);
    EXPECT_EQ(m_recorder.states().constLast().statusText, u"Ready"_s);
    EXPECT_EQ(failures, 0);
}

TEST_F(ChatViewModelCapture, ACaptureSupersededByNewChatLeavesTheNextAnswerBusy)
{
    // The hold keeps the answer unfinished while the old capture winds down, which is when its
    // clean-up could wrongly clear the busy flag of the new request.
    onResponses({FakeBackend::eventStreamHead(), FakeBackend::Hold {"answer"}, delta("Done."),
        FakeBackend::event(R"({"type":"response.completed"})")});
    auto viewModel = makeWatchedViewModel(m_tools.hanging());
    viewModel->perform(CaptureScreenshot {false});
    const qint64 pid = waitForHangingProgram();

    viewModel->perform(ChatViewActions::StartNewChat {});
    ask(*viewModel, u"Question"_s);
    spinUntil([this, pid] { return processGone(pid) && m_backend.reachedHold(0, "answer"); });
    m_backend.release("answer");
    // The answer's own task keeps the view model alive here, so the reply still completes. The
    // hold must be released first, or that task would never end.
    releaseAndWaitForTasks(viewModel);

    // Each published state is checked, since a brief moment of responding without being busy would
    // not show in the last one.
    for (const ChatViewState& state : m_recorder.states())
        EXPECT_FALSE(state.isResponding && !state.isBusy);
    const ChatViewState& last = m_recorder.states().constLast();
    EXPECT_EQ(last.session->messages.constLast().text, u"Done."_s);
    EXPECT_EQ(last.statusText, u"Ready"_s);
    EXPECT_EQ(failures, 0);
}

TEST_F(ChatViewModelCapture, ImportedFilesJoinTheConversationAndRefusalsAreListed)
{
    QDir(m_folder.path()).mkpath(u"drop"_s);
    // Leaving the lambda closes the file, so its content is on disk before the import reads it.
    const auto file = [this](const QString& name, const QByteArray& content) {
        const QString path = m_folder.filePath(u"drop/"_s + name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(content);
        return QUrl::fromLocalFile(path);
    };
    QMimeData drop;
    // The refused file stands between two accepted ones, to show that a refusal does not stop the
    // rest.
    drop.setUrls({file(u"notes.txt"_s, "notes"), file(u"tool.exe"_s, "MZ"), file(u"report.pdf"_s, "%PDF-1.7")});
    auto viewModel = makeViewModel();

    // No wait follows, as the import finishes before the call returns.
    EXPECT_TRUE(viewModel->importAttachments(drop));

    const ChatViewState& state = viewModel->state();
    ASSERT_TRUE(state.session);
    EXPECT_EQ(state.session->model, TarnwickModel::gpt55);
    ASSERT_EQ(state.session->attachments.size(), 2);
    EXPECT_EQ(state.session->attachments.at(0).filename, u"notes.txt"_s);
    EXPECT_EQ(state.session->attachments.at(1).filename, u"report.pdf"_s);
    ASSERT_EQ(state.session->messages.size(), 2);
    EXPECT_EQ(state.session->messages.at(0).attachmentID, state.session->attachments.at(0).id);
    EXPECT_EQ(state.session->messages.at(1).attachmentID, state.session->attachments.at(1).id);
    EXPECT_EQ(state.errorMessage, u"tool.exe is not a supported attachment type."_s);
    EXPECT_EQ(state.statusText, u"Ready"_s);

    // Removing an imported file deletes the copy the app owns, with every message that carried it.
    const ConversationAttachment notes = state.session->attachments.at(0);
    const QString copy = notes.localFileURL->toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(copy));
    viewModel->removeAttachment(notes.id);
    EXPECT_FALSE(QFileInfo::exists(copy));
    // The dropped original is the user's file and stays.
    EXPECT_TRUE(QFileInfo::exists(m_folder.filePath(u"drop/notes.txt"_s)));
    EXPECT_EQ(viewModel->state().session->attachments.size(), 1);
    EXPECT_EQ(viewModel->state().session->messages.size(), 1);
    // The refusal message from the import is cleared by the removal.
    EXPECT_FALSE(viewModel->state().errorMessage);

    const qsizetype published = m_recorder.count();
    // An id that matches no attachment must change nothing and publish nothing.
    viewModel->removeAttachment(QUuid::createUuid());
    EXPECT_EQ(m_recorder.count(), published);
}

TEST_F(ChatViewModelCapture, RemovingAScreenshotLeavesItsFile)
{
    auto viewModel = makeViewModel();
    viewModel->perform(CaptureScreenshot {false});
    waitUntilIdle(*viewModel);
    // Copied, because the file's path is still needed after the attachment has left the session.
    const ConversationAttachment screenshot = viewModel->state().session->attachments.at(0);

    viewModel->removeAttachment(screenshot.id);
    EXPECT_TRUE(viewModel->state().session->attachments.isEmpty());
    EXPECT_TRUE(viewModel->state().session->messages.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(screenshot.localFileURL->toLocalFile()));
}

TEST_F(ChatViewModelCapture, OnlyRefusedItemsOrNothingToImportCreateNoConversation)
{
    auto viewModel = makeViewModel();
    QMimeData refused;
    refused.setUrls({QUrl::fromLocalFile(m_folder.filePath(u"missing.exe"_s))});
    // The result tells whether the data held anything to import, not whether it was accepted, so a
    // drop of refused files alone still returns true.
    EXPECT_TRUE(viewModel->importAttachments(refused));
    EXPECT_FALSE(viewModel->state().session);
    EXPECT_EQ(viewModel->state().errorMessage, u"missing.exe is not a supported attachment type."_s);

    const qsizetype published = m_recorder.count();
    QMimeData text;
    text.setText(u"just words"_s);
    // Plain text holds no attachment, so the call declines it without publishing a state.
    EXPECT_FALSE(viewModel->importAttachments(text));
    EXPECT_EQ(m_recorder.count(), published);
}

} // namespace
} // namespace tarnwick::test
