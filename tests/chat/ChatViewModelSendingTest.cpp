/*
 * Sends questions through the chat view model to a scripted backend and follows each answer until
 * it ends, fails, is stopped or is thrown away. A test queues scripts first, then creates the view
 * model, asks, and runs the event loop until the state or the backend reaches the point of
 * interest. It then compares the final state with the recorder, which has kept the published
 * states, and with the requests the backend received. Scripts that pause at a named hold freeze an
 * answer midway, so that stopping, resetting and sending again meet it at a known moment. The last
 * test checks on its own how the history for a request is chosen.
 */
#include "ChatViewModelFixture.h"

#include "chat/ConversationHistory.h"
#include "support/CaseName.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QMimeData>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

using tarnwick::test::PrintTo;

using ChatViewActions::CaptureScreenshot;
using ChatViewActions::StopResponse;

// The request's input items in order: "role: text" per text part, "role: [image]" per image.
QStringList requestInput(const QByteArray& body)
{
    // File parts are listed too, as "role: [file]". The parser and at() throw on a body that is
    // not JSON or lacks a key, so a malformed request fails the test instead of giving a short
    // list.
    QStringList items;
    const nlohmann::json request = nlohmann::json::parse(body.toStdString());
    for (const nlohmann::json& message : request.at("input")) {
        const QString role = QString::fromStdString(message.at("role").get<std::string>());
        for (const nlohmann::json& part : message.at("content")) {
            const std::string type = part.at("type").get<std::string>();
            if (type == "input_image")
                items.append(role + u": [image]"_s);
            else if (type == "input_file")
                items.append(role + u": [file]"_s);
            else
                items.append(role + u": "_s + QString::fromStdString(part.at("text").get<std::string>()));
        }
    }
    return items;
}

// Adds starting points for a send: a conversation that already holds a screenshot, or an empty
// one. The screenshot is message 0, which puts the question at 1 and the answer at 2; in an empty
// chat they are at 0 and 1.
class ChatViewModelSending : public ChatViewModelFixture {
protected:
    // A view model with a conversation that holds one screenshot.
    std::shared_ptr<ChatViewModel> viewModelWithScreenshot()
    {
        auto viewModel = makeViewModel();
        // Capturing creates the conversation as well, so no new chat has to be started first.
        viewModel->perform(CaptureScreenshot {false});
        waitUntilIdle(*viewModel);
        return viewModel;
    }

    std::shared_ptr<ChatViewModel> viewModelWithNewChat()
    {
        auto viewModel = makeViewModel();
        viewModel->perform(ChatViewActions::StartNewChat {});
        return viewModel;
    }

    // Gives a null id when there is no assistant message, which matches no real one.
    QUuid answerID(const ChatViewModel& viewModel) const
    {
        const std::optional<ConversationMessage> message = lastAssistantMessage(viewModel);
        return message ? message->id : QUuid();
    }

    // Runs until the answer's text holds `text`.
    static void waitForAnswerText(const ChatViewModel& viewModel, const QString& text)
    {
        // Compares the whole text, not a part of it. The script should pause once this text is
        // reached, because a further delta could carry the answer past it before the condition is
        // checked.
        spinUntil([&viewModel, &text] {
            const std::optional<ConversationMessage> message = lastAssistantMessage(viewModel);
            return message && message->text == text;
        });
    }
};

TEST_F(ChatViewModelSending, QuestionAboutAScreenshotStreamsTheAnswer)
{
    FakeBackend::Script script = answer(
        {"The ", "chart ", "shows growth."}, R"({"input_tokens":1200,"input_tokens_details":{"cached_tokens":200}})");
    // The search is announced inside the script and not at its end, so the headline can change
    // from "Thinking" to "Searching the web" while the answer is still running.
    script.insert(
        2, FakeBackend::event(R"({"type":"response.output_item.added","item":{"type":"web_search_call","id":"ws"}})"));
    onResponses(script);
    auto viewModel = viewModelWithScreenshot();

    // The blanks and the line break around the question are there to be trimmed, both in the
    // stored message and in the request.
    ask(*viewModel, u"  What does it show?\n"_s);
    waitUntilIdle(*viewModel);

    const ChatViewState& state = viewModel->state();
    ASSERT_TRUE(state.session);
    ASSERT_EQ(state.session->messages.size(), 3);
    EXPECT_EQ(state.session->messages.at(1).text, u"What does it show?"_s);
    const QUuid answer = answerID(*viewModel);
    EXPECT_EQ(state.session->messages.at(2).text, u"The chart shows growth."_s);
    EXPECT_EQ(state.statusText, u"Ready"_s);
    EXPECT_FALSE(state.isResponding);
    EXPECT_FALSE(state.respondingMessageID);
    EXPECT_TRUE(state.assistantActivities.isEmpty());
    EXPECT_TRUE(state.inputText.isEmpty());
    // The answer is the responding message while its text grows, and complete only once it ended.
    for (const ChatViewState& recorded : m_recorder.states()) {
        // Skips states from before the answer existed and those that already show its full text.
        // What remains are the states with partial text, and each of them has to name the answer
        // as the responding message.
        if (recorded.session && recorded.session->messages.size() == 3
            && recorded.session->messages.at(2).text != state.session->messages.at(2).text) {
            EXPECT_EQ(recorded.respondingMessageID, answer) << recorded.session->messages.at(2).text.toStdString();
        }
    }

    // The first three texts belong to the start and the screenshot, the last two to the question.
    EXPECT_EQ(m_recorder.statusTexts(),
        QStringList({u"Ready"_s, u"Select a screenshot region..."_s, u"Ready"_s, u"Asking GPT-5.5..."_s, u"Ready"_s}));
    EXPECT_EQ(m_recorder.activityHeadlines(answer), QStringList({u"Thinking"_s, u"Searching the web"_s}));
    // The answer starts as an empty message and each delta is appended to it, so the recorded
    // texts grow from one to the next.
    EXPECT_EQ(m_recorder.messageTexts(answer),
        QStringList({QString(), u"The "_s, u"The chart "_s, u"The chart shows growth."_s}));

    // A single request also means that the configured token was used directly, with no
    // registration before it.
    ASSERT_EQ(m_backend.requests().size(), 1);
    EXPECT_EQ(m_backend.requests().at(0).header("Authorization"), "Bearer dev-token");
    const QString screenshotName = state.session->attachments.at(0).filename;
    // The image is preceded by a line with its file name, and the question comes last, after the
    // attachment it refers to.
    EXPECT_EQ(requestInput(requestBody(0)),
        QStringList(
            {u"user: Image attachment: "_s + screenshotName, u"user: [image]"_s, u"user: What does it show?"_s}));
    EXPECT_EQ(usageOutput(), "[tarnwick] response usage input_tokens=1200 cached_tokens=200\n");
}

TEST_F(ChatViewModelSending, UsageLineCountsMissingCachedTokensAsZeroAndIsLeftOutWithoutInputTokens)
{
    onResponses(answer({"One."}, R"({"input_tokens":1200})"));
    auto viewModel = viewModelWithNewChat();
    ask(*viewModel, u"First"_s);
    waitUntilIdle(*viewModel);
    // The usage reports 1200 input tokens without the details object, so the cached count is
    // printed as 0.
    EXPECT_EQ(usageOutput(), "[tarnwick] response usage input_tokens=1200 cached_tokens=0\n");

    onResponses(answer({"Two."}));
    ask(*viewModel, u"Second"_s);
    waitUntilIdle(*viewModel);
    // The output accumulates over both answers. It is the same as before, so the second answer,
    // which reported no usage, added no line.
    EXPECT_EQ(usageOutput(), "[tarnwick] response usage input_tokens=1200 cached_tokens=0\n");
    EXPECT_EQ(lastAssistantMessage(*viewModel)->text, u"Two."_s);
    // The earlier turns travel as history, the new question last.
    EXPECT_EQ(requestInput(requestBody(1)), QStringList({u"user: First"_s, u"assistant: One."_s, u"user: Second"_s}));
}

// Stopping is not a failure: the text received so far stays as a finished message, nothing is
// retried and the conversation can go on.
TEST_F(ChatViewModelSending, StopMidStreamKeepsThePartialTextAndANewSendWorks)
{
    FakeBackend::Script held = answer({"Partial "});
    // The last step of the script completes the answer. With the hold in front of it the text
    // arrives but the stream stays open, as if the model were still writing.
    held.insert(held.size() - 1, FakeBackend::Hold {"rest"});
    onResponses(held);
    onResponses(answer({"Fresh answer."}));
    auto viewModel = viewModelWithNewChat();

    ask(*viewModel, u"Tell me"_s);
    waitForAnswerText(*viewModel, u"Partial "_s);
    EXPECT_EQ(viewModel->state().respondingMessageID, answerID(*viewModel));
    viewModel->perform(StopResponse {});

    // Read directly after the stop, without running the event loop, so the state has to settle
    // within that call.
    EXPECT_EQ(viewModel->state().statusText, u"Stopped"_s);
    EXPECT_FALSE(viewModel->state().isResponding);
    EXPECT_FALSE(viewModel->state().respondingMessageID); // the partial answer is complete
    EXPECT_FALSE(viewModel->state().isBusy);
    EXPECT_TRUE(viewModel->state().assistantActivities.isEmpty());
    EXPECT_EQ(lastAssistantMessage(*viewModel)->text, u"Partial "_s);
    // The backend notices the closed connection later than the view model stops, so the check for
    // a retry has to wait for it.
    spinUntil([this] { return m_backend.clientWentAway(0); });
    EXPECT_EQ(m_backend.requests().size(), 1); // no retry

    ask(*viewModel, u"Again"_s);
    waitUntilIdle(*viewModel);
    EXPECT_EQ(viewModel->state().statusText, u"Ready"_s);
    const QList<ConversationMessage>& messages = viewModel->state().session->messages;
    // Question, partial answer, second question, fresh answer: the stopped turn keeps its place in
    // the conversation.
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages.at(1).text, u"Partial "_s);
    EXPECT_EQ(messages.at(3).text, u"Fresh answer."_s);
    EXPECT_EQ(m_backend.requests().size(), 2);
}

TEST_F(ChatViewModelSending, StopBeforeTheFirstDeltaRemovesTheEmptyAnswer)
{
    // The response head is sent and no text follows, so the answer message exists but is empty.
    onResponses({FakeBackend::eventStreamHead(), FakeBackend::Hold {"never"}});
    auto viewModel = viewModelWithNewChat();
    ask(*viewModel, u"Tell me"_s);
    // Makes sure that the stop meets an open stream and not a request that has yet to go out.
    spinUntil([this] { return m_backend.reachedHold(0, "never"); });

    viewModel->perform(StopResponse {});
    EXPECT_EQ(viewModel->state().statusText, u"Stopped"_s);
    EXPECT_FALSE(lastAssistantMessage(*viewModel));
    // Just the question is left, because an answer without text is removed instead of kept as an
    // empty message.
    EXPECT_EQ(viewModel->state().session->messages.size(), 1);
    spinUntil([this] { return m_backend.clientWentAway(0); });
}

// A connection lost midway is retried from the beginning, so the partial text has to go first;
// otherwise the second attempt would be appended to "Half an ".
TEST_F(ChatViewModelSending, ResetMidStreamClearsThePartialTextAndRetriesOnce)
{
    onResponses({FakeBackend::eventStreamHead(), delta("Half an "), FakeBackend::Reset {}});
    onResponses(answer({"Whole ", "answer."}));
    auto viewModel = viewModelWithNewChat();

    ask(*viewModel, u"Question"_s);
    waitUntilIdle(*viewModel);

    const QUuid answer = answerID(*viewModel);
    EXPECT_EQ(lastAssistantMessage(*viewModel)->text, u"Whole answer."_s);
    // The texts are looked up by the id of the final answer and still include "Half an ", so both
    // attempts fill the same message. The empty text in the middle is the reset between them.
    EXPECT_EQ(m_recorder.messageTexts(answer),
        QStringList({QString(), u"Half an "_s, QString(), u"Whole "_s, u"Whole answer."_s}));
    // The second attempt reports its own headline again.
    EXPECT_EQ(m_recorder.activityHeadlines(answer), QStringList({u"Thinking"_s, u"Retrying"_s, u"Thinking"_s}));
    // mid(1) leaves out the "Ready" from before the question.
    EXPECT_EQ(
        m_recorder.statusTexts().mid(1), QStringList({u"Asking GPT-5.5..."_s, u"Retrying GPT-5.5..."_s, u"Ready"_s}));
    EXPECT_EQ(m_backend.requests().size(), 2);
}

// The second failure is final, and its error is the one shown. The two attempts fail in different
// ways, which makes it visible whose error it is.
TEST_F(ChatViewModelSending, TwoFailuresRemoveTheAnswerAndShowTheError)
{
    onResponses({FakeBackend::eventStreamHead(), delta("Half"), FakeBackend::Reset {}});
    onResponses(FakeBackend::respond(503, "busy", "text/plain"));
    auto viewModel = viewModelWithNewChat();

    ask(*viewModel, u"Question"_s);
    waitUntilIdle(*viewModel);

    const ChatViewState& state = viewModel->state();
    EXPECT_EQ(state.statusText, u"Error"_s);
    EXPECT_EQ(state.errorMessage, u"Tarnwick request failed with HTTP 503: busy"_s);
    EXPECT_FALSE(lastAssistantMessage(*viewModel));
    // The question stays in the conversation although its answer was removed.
    ASSERT_EQ(state.session->messages.size(), 1);
    EXPECT_EQ(state.session->messages.at(0).text, u"Question"_s);
    EXPECT_FALSE(state.quotaExceededNotice);
    EXPECT_EQ(m_backend.requests().size(), 2);
}

TEST_F(ChatViewModelSending, APlainHTTPBackendOnAnotherComputerIsRefusedWithAClearError)
{
    // Set before the view model is created, so that its configuration already names the remote
    // address.
    m_serviceURL = QUrl(u"http://api.example.com/v1"_s);
    auto viewModel = viewModelWithNewChat();

    ask(*viewModel, u"Question"_s);
    waitUntilIdle(*viewModel);

    EXPECT_EQ(viewModel->state().errorMessage,
        u"Tarnwick did not contact http://api.example.com/v1: plain http is only used on this computer. Set "
        "TARNWICK_API_BASE_URL to an https address."_s);
    // The refusal depends on the address and not on the connection, so the retry that other
    // failures get is skipped.
    EXPECT_FALSE(m_recorder.statusTexts().contains(u"Retrying GPT-5.5..."_s)) << "a second attempt would fail alike";
    EXPECT_TRUE(m_backend.requests().isEmpty());
}

// The user's own configuration file is refused: the question goes nowhere, neither to the default
// backend nor to the one the environment names, and every conversation names the file and the fix
// until it is fixed.
TEST_F(ChatViewModelSending, ARefusedConfigurationFileSendsNothingAndSaysWhichFile)
{
    ConfigEnvironment env;
    env.homePath = m_folder.filePath(u"home"_s);
    env.currentPath = m_folder.filePath(u"w1/w2/w3/w4/w5"_s);
    env.variables.insert(u"TARNWICK_ACCESS_TOKEN"_s, u"dev-token"_s);
    // What the file would override: taken instead, the question would reach the fake backend.
    env.variables.insert(u"TARNWICK_API_BASE_URL"_s, m_backend.baseURL().toString());
    ASSERT_TRUE(QDir().mkpath(env.currentPath));
    const QString folder = m_folder.filePath(u"home/.tarnwick"_s);
    // File and environment variable name the same fake backend. Whichever of them were used by
    // mistake, the question would show up in its requests.
    writeFile(folder + u"/.env.local"_s, "TARNWICK_API_BASE_URL=" + m_backend.baseURL().toEncoded() + "\n");
    // Qt's permission flags are hexadecimal, one digit each for owner, user, group and others. In
    // 0x7777 the last two digits include the write bit (2), which is what gets the folder refused.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::Permissions(0x7777)));
    // Loads the configuration again on every call, so the corrected permissions take effect later
    // without a new environment.
    m_configSource = [env] { return AppConfig::load(env); };
    onResponses(answer({"Hello"}));

    // The second round has a new view model and must show the same error, so the refusal may not
    // be reported once and then forgotten.
    for (int conversation = 0; conversation < 2; ++conversation) {
        auto viewModel = viewModelWithNewChat();
        ask(*viewModel, u"my private question"_s);
        waitUntilIdle(*viewModel);
        EXPECT_EQ(viewModel->state().errorMessage,
            u"Tarnwick did not read ~/.tarnwick/.env.local: its folder is writable by other users. Run chmod go-w "
            "~/.tarnwick"_s);
    }
    EXPECT_TRUE(m_backend.requests().isEmpty());

    // The last two digits drop from 7 to 5, which leaves read and execute but no write for group
    // and others, the same change as the chmod in the message.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
    auto viewModel = viewModelWithNewChat();
    ask(*viewModel, u"my private question"_s);
    waitUntilIdle(*viewModel);
    EXPECT_FALSE(viewModel->state().errorMessage);
    EXPECT_EQ(m_backend.requests().size(), 1) << "the file it names is the one then read";
}

// A 402 with the quota code is not treated as a failed answer: it sets the notice and its own
// status text, leaves the error empty and is not retried.
TEST_F(ChatViewModelSending, QuotaRefusalShowsTheNoticeInsteadOfAnError)
{
    onResponses(FakeBackend::respond(402,
        R"({"error":{"code":"quota_exceeded"},"quota":{"tier":"anonymous","limit":5000,"used":5000,)"
        R"("remaining":0,"period_key":"2025-06","reset_at":"2025-07-01T00:00:00Z"}})"));
    auto viewModel = viewModelWithNewChat();

    ask(*viewModel, u"Question"_s);
    waitUntilIdle(*viewModel);

    const ChatViewState& state = viewModel->state();
    EXPECT_EQ(state.statusText, u"Quota reached"_s);
    EXPECT_FALSE(state.errorMessage);
    ASSERT_TRUE(state.quotaExceededNotice);
    // The quota inside the notice is optional as well, so it is checked before its tier is read.
    ASSERT_TRUE(state.quotaExceededNotice->quota);
    EXPECT_EQ(state.quotaExceededNotice->quota->tier, u"anonymous"_s);
    EXPECT_EQ(state.quotaExceededNotice->action(), QuotaExceededAction::signUp);
    EXPECT_EQ(state.quotaActionStatus, QuotaActionStatus::idle());
    EXPECT_FALSE(lastAssistantMessage(*viewModel));
    EXPECT_EQ(m_backend.requests().size(), 1); // never retried

    // The next send takes the card away.
    onResponses(answer({"Fine."}));
    ask(*viewModel, u"Again"_s);
    // Read before the answer has finished, so the card goes with the send and not with a
    // successful reply.
    EXPECT_FALSE(viewModel->state().quotaExceededNotice);
    waitUntilIdle(*viewModel);
}

TEST_F(ChatViewModelSending, AnAnswerWithoutTextIsAnErrorAndLeavesNoMessage)
{
    // The stream reader refuses an answer without text; a completion without deltas is a failure,
    // retried once, so the conversation ends with the error.
    onResponses(answer({}));
    auto viewModel = viewModelWithNewChat();
    ask(*viewModel, u"Question"_s);
    waitUntilIdle(*viewModel);
    EXPECT_FALSE(lastAssistantMessage(*viewModel));
    EXPECT_EQ(viewModel->state().statusText, u"Error"_s);
    EXPECT_EQ(viewModel->state().errorMessage, u"The model response did not include text output."_s);
}

// A state in which sending is not possible. The preparation is a plain function pointer, so the
// lambdas below cannot capture anything and get the view model as an argument.
struct RefusedSendCase {
    const char* name;
    void (*prepare)(ChatViewModel& viewModel);
};

class ChatViewModelRefusedSend : public ChatViewModelSending, public ::testing::WithParamInterface<RefusedSendCase> { };

// A refused send has to be silent: no state is published, no message is added and no request goes
// out.
TEST_P(ChatViewModelRefusedSend, ChangesNothing)
{
    onResponses({FakeBackend::eventStreamHead(), FakeBackend::Hold {"never"}});
    auto viewModel = makeViewModel();
    GetParam().prepare(*viewModel);
    const std::optional<ConversationSession> before = viewModel->state().session;
    // Counted after the preparation, which publishes states of its own.
    const qsizetype published = m_recorder.count();
    EXPECT_FALSE(viewModel->canSendCurrentInput());
    viewModel->sendCurrentInput();
    EXPECT_EQ(m_recorder.count(), published);
    EXPECT_EQ(viewModel->state().session.has_value(), before.has_value());
    EXPECT_TRUE(m_backend.requests().isEmpty());
}

// Each case breaks one condition for sending. The same quick action without text can be sent once
// the conversation has an attachment, which a test further down shows.
INSTANTIATE_TEST_SUITE_P(Inputs, ChatViewModelRefusedSend,
    ::testing::Values(RefusedSendCase {"no conversation", [](ChatViewModel&) {}},
        RefusedSendCase {"empty input",
            [](ChatViewModel& viewModel) {
                viewModel.perform(ChatViewActions::StartNewChat {});
                // Blanks, tabs and line breaks alone count as no input.
                viewModel.setInputText(u" \n\t "_s);
            }},
        RefusedSendCase {"picker open",
            [](ChatViewModel& viewModel) {
                viewModel.perform(ChatViewActions::StartNewChat {});
                // With a conversation and some text the send would be possible, so the open picker
                // is the one thing that prevents it.
                viewModel.setInputText(u"text"_s);
                viewModel.showQuickActionPicker(QString());
            }},
        RefusedSendCase {"quick action without text or attachment",
            [](ChatViewModel& viewModel) {
                viewModel.perform(ChatViewActions::StartNewChat {});
                viewModel.setSelectedQuickAction(QuickAction::all().at(0));
            }}),
    CaseName());

// One answer at a time: a second question waits in the input field until the first is finished or
// stopped.
TEST_F(ChatViewModelSending, ASendWhileAnAnswerRunsChangesNothing)
{
    onResponses({FakeBackend::eventStreamHead(), FakeBackend::Hold {"never"}});
    auto viewModel = viewModelWithNewChat();
    ask(*viewModel, u"First"_s);
    spinUntil([this] { return m_backend.reachedHold(0, "never"); });
    viewModel->setInputText(u"Second"_s);
    EXPECT_FALSE(viewModel->canSendCurrentInput());
    viewModel->sendCurrentInput();
    // The text must survive the refused send, or the user would lose what was typed.
    EXPECT_EQ(viewModel->state().inputText, u"Second"_s);
    // The first question and its still empty answer.
    EXPECT_EQ(viewModel->state().session->messages.size(), 2);
    EXPECT_EQ(m_backend.requests().size(), 1);
    // The held answer would not end by itself, so it is stopped and the backend sees the
    // connection close before the test returns.
    viewModel->perform(StopResponse {});
    spinUntil([this] { return m_backend.clientWentAway(0); });
}

// An attachment is enough to send a quick action. The conversation shows the action's label, while
// the model receives its full prompt.
TEST_F(ChatViewModelSending, QuickActionWithOnlyAnAttachmentSendsItsPrompt)
{
    onResponses(answer({"Done."}));
    auto viewModel = viewModelWithScreenshot();
    const QuickAction action = QuickAction::all().at(0);
    viewModel->setSelectedQuickAction(action);
    viewModel->setInputText(u"   "_s);
    ASSERT_TRUE(viewModel->canSendCurrentInput());

    viewModel->sendCurrentInput();
    // The selection is used up by the send, so the next question is not sent with the same action
    // again.
    EXPECT_FALSE(viewModel->state().selectedQuickAction);
    waitUntilIdle(*viewModel);

    // Message 0 is the screenshot.
    const ConversationMessage& turn = viewModel->state().session->messages.at(1);
    EXPECT_EQ(turn.text, action.visibleText(QString()));
    // Without typed text the visible text falls back to the label, so both comparisons have to
    // hold.
    EXPECT_EQ(turn.text, action.label);
    // The prompt is stored beside the visible text, and the request below is checked to carry the
    // prompt.
    EXPECT_EQ(turn.modelText, action.modelPrompt(QString()));
    EXPECT_EQ(requestInput(requestBody(0)).constLast(), u"user: "_s + action.modelPrompt(QString()));
}

TEST_F(ChatViewModelSending, AMissingAttachmentFileFailsTheAnswerWithoutARequest)
{
    auto viewModel = viewModelWithScreenshot();
    // The attachment is kept as a path and its file is read when the question is sent, so deleting
    // it after the capture makes that step fail.
    QFile::remove(viewModel->state().session->attachments.at(0).localFileURL->toLocalFile());

    ask(*viewModel, u"What is it?"_s);
    waitUntilIdle(*viewModel);

    EXPECT_EQ(viewModel->state().statusText, u"Error"_s);
    ASSERT_TRUE(viewModel->state().errorMessage);
    EXPECT_TRUE(viewModel->state().errorMessage->contains(u"couldn't be read"_s))
        << viewModel->state().errorMessage->toStdString();
    EXPECT_FALSE(lastAssistantMessage(*viewModel));
    // The question is kept even though no request could be built from it.
    EXPECT_EQ(viewModel->state().session->messages.constLast().text, u"What is it?"_s);
    EXPECT_TRUE(m_backend.requests().isEmpty());
}

// An action that discards the conversation while an answer is still being streamed.
struct ResetCase {
    const char* name;
    ChatViewAction action;
};

class ChatViewModelMidStreamReset : public ChatViewModelSending, public ::testing::WithParamInterface<ResetCase> { };

// Both actions must cut off the running answer completely, since a late delta or error would
// otherwise appear in a closed or a new conversation.
TEST_P(ChatViewModelMidStreamReset, DropsEverythingLate)
{
    FakeBackend::Script held = answer({"Early "});
    held.insert(held.size() - 1, FakeBackend::Hold {"never"});
    onResponses(held);
    auto viewModel = viewModelWithNewChat();
    ask(*viewModel, u"Question"_s);
    waitForAnswerText(*viewModel, u"Early "_s);

    viewModel->perform(GetParam().action);
    // A copy, so that it keeps the state right after the action for the comparison below.
    const ChatViewState after = viewModel->state();
    const qsizetype published = m_recorder.count();
    EXPECT_EQ(after.statusText, u"Ready"_s);
    EXPECT_FALSE(after.isResponding);
    spinUntil([this] { return m_backend.clientWentAway(0); });
    // Checked after the backend has seen the disconnect, so that the end of the cancelled request
    // is covered and would count if it published a state.
    EXPECT_EQ(m_recorder.count(), published);
    EXPECT_EQ(viewModel->state().session.has_value(), after.session.has_value());
    // Closing leaves no session, whereas a new chat leaves one that has to be empty, without the
    // old question or its partial answer.
    if (after.session) {
        EXPECT_TRUE(viewModel->state().session->messages.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, ChatViewModelMidStreamReset,
    ::testing::Values(ResetCase {"closeConversation", ChatViewActions::CloseConversation {}},
        ResetCase {"startNewChat", ChatViewActions::StartNewChat {}}),
    CaseName());

// The history sent along must not contain the question itself, which is added separately. It is
// picked out by its id, because messages may have been added behind it in the meantime.
TEST(ConversationHistory, LeavesOutTheQuestionByIdentityNotPosition)
{
    const QUuid question = QUuid::createUuid();
    const auto message = [](QUuid id, QString text) {
        return ConversationMessage {id, ConversationRole::user, std::move(text), std::nullopt, std::nullopt};
    };
    const ConversationMessage earlier = message(QUuid::createUuid(), u"Earlier"_s);
    ConversationMessage imported = message(QUuid::createUuid(), QString());
    // Stands for an attachment imported after the question was asked: no text, just the reference.
    imported.attachmentID = QUuid::createUuid();
    const ConversationSession session {QUuid::createUuid(), std::nullopt, TarnwickModel::gpt55, {},
        {earlier, message(question, u"Question"_s), imported}};

    // Three messages go in and two come out. Cutting the list at the position of the question
    // would leave one and lose the import.
    const ConversationSession history = historyBeforeQuestion(session, question);
    ASSERT_EQ(history.messages.size(), 2);
    EXPECT_EQ(history.messages.at(0).id, earlier.id);
    EXPECT_EQ(history.messages.at(1).id, imported.id); // added while the answer waited: kept
    EXPECT_EQ(history.id, session.id);
}

} // namespace
} // namespace tarnwick::test
