// Every operation of the view model, run once per publication with a change callback that ends the
// conversation at exactly that publication: the view model must stay sound (the sanitizers watch
// every access), the operation must write nothing more once the conversation has ended, and the
// view model must stay usable.

#include "ChatViewModelFixture.h"

#include "model/RawValue.h"
#include "support/CaseName.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"

#include <QMimeData>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

// The two endings catch different mistakes. After a close, late work finds no session; after a new
// chat it finds one that is not its own, which a mere check for a session would not notice.
enum class Interference { closeConversation, startNewChat };

// Declared ahead because Stage refers to the fixture, while the fixture is built on the operations
// that take a Stage.
class ChatViewModelPublications;

// What one operation works on in one run: its own backend and a fresh view model.
struct Stage {
    // All three are references to objects that live as long as one call of runInterruptedAt, so an
    // operation must not keep the stage for later.
    ChatViewModelPublications& fixture;
    FakeBackend& backend;
    ChatViewModel& viewModel;
};

// One row of the table. Its functions get the fixture, backend and view model through the stage,
// because the rows are made by static functions that have no fixture at hand.
struct Operation {
    const char* name;
    // Brings the view model to where the operation starts; the callback does not interfere yet.
    std::function<void(Stage&)> prepare;
    // The part whose publications are counted. It may return while its work still runs; settle()
    // waits for the rest.
    std::function<void(Stage&)> run;
    // The screenshot program's script; a PNG-saving one when empty.
    QString screenshotTool;
};

struct PublicationCase {
    Operation operation;
    Interference interference;
};

// GoogleTest finds this through the namespace of its argument and prints, for example,
// "ModelChange, closed" for a row.
void PrintTo(const PublicationCase& row, std::ostream* out)
{
    *out << row.operation.name
         << (row.interference == Interference::closeConversation ? ", closed" : ", replaced by a new chat");
}

// Every field of the state, one line each, for comparisons with readable differences.
std::string describe(const ChatViewState& state)
{
    QStringList lines;
    if (state.session) {
        // The id is part of the text so that two empty conversations with the same model still
        // differ: a late second new chat would show up.
        lines.append(u"session "_s + state.session->id.toString() + u" "_s + rawValue(state.session->model)
            + u", attachments "_s + QString::number(state.session->attachments.size()));
        for (const ConversationMessage& message : state.session->messages)
            lines.append(u"  "_s + rawValue(message.role) + u": "_s + message.text
                + (message.attachmentID ? u" [attachment]"_s : QString()));
    } else {
        lines.append(u"no session"_s);
    }
    lines.append(u"input: "_s + state.inputText);
    lines.append(u"quick action: "_s + (state.selectedQuickAction ? state.selectedQuickAction->id : u"none"_s)
        + u", picker "_s + (state.isQuickActionPickerVisible ? u"shown"_s : u"hidden"_s) + u" for '"_s
        + state.quickActionQuery + u"' at "_s + QString::number(state.highlightedQuickActionIndex));
    lines.append(u"busy "_s + QString::number(state.isBusy) + u", responding "_s + QString::number(state.isResponding)
        + u" to "_s + (state.respondingMessageID ? state.respondingMessageID->toString() : u"none"_s));
    lines.append(u"status: "_s + state.statusText);
    lines.append(u"error: "_s + state.errorMessage.value_or(u"none"_s));
    lines.append(u"quota card: "_s + (state.quotaExceededNotice ? u"shown"_s : u"none"_s) + u", action "_s
        + QString::number(static_cast<int>(state.quotaActionStatus.kind())) + u" "_s + state.quotaActionStatus.text());
    QStringList activities;
    for (auto activity = state.assistantActivities.cbegin(); activity != state.assistantActivities.cend(); ++activity)
        activities.append(activity.key().toString() + u" "_s + activity->headline);
    // Sorted so that equal states give equal text whatever order the activities are iterated in.
    activities.sort();
    lines.append(u"activities: "_s + activities.join(u", "_s));
    return lines.join(u'\n').toStdString();
}

class ChatViewModelPublications : public ChatViewModelFixture, public ::testing::WithParamInterface<PublicationCase> {
public:
    // Public because the instantiation at the end of the tests calls it from outside the class.
    static std::vector<PublicationCase> cases();

protected:
    // Runs until no task holds the view model any more and nothing is under way.
    void settle(const std::shared_ptr<ChatViewModel>& viewModel) const
    {
        // A running task holds its own pointer to the view model, so a use count of 1 means that
        // only the caller's is left. The parameter is a reference for that reason: a copy would
        // count as a second owner and the condition would not be met. The account service is asked
        // separately whether a call is still running.
        spinUntil([this, &viewModel] {
            const ChatViewState& state = viewModel->state();
            return viewModel.use_count() == 1 && !state.isBusy
                && state.quotaActionStatus.kind() != QuotaActionStatus::Case::opening && m_account.running == 0;
        });
    }

    // Runs the operation with the callback ending the conversation at publication `index`; false
    // when the operation published fewer times than that.
    bool runInterruptedAt(int index);

    // A fresh send streams its answer.
    void expectUsable(const std::shared_ptr<ChatViewModel>& viewModel);

    QMimeData& dropOf(const QStringList& names);

private:
    static std::vector<Operation> operations();

    // Keeps each drop alive until the fixture goes, since the operations receive plain references
    // to them.
    QList<std::shared_ptr<QMimeData>> m_drops;
};

QMimeData& ChatViewModelPublications::dropOf(const QStringList& names)
{
    QList<QUrl> urls;
    for (const QString& name : names) {
        const QString path = m_folder.filePath(u"drop/"_s + name);
        writeFile(path, "contents of " + name.toUtf8());
        urls.append(QUrl::fromLocalFile(path));
    }
    auto drop = std::make_shared<QMimeData>();
    drop->setUrls(urls);
    // The list shares ownership of the object itself, so the returned reference stays valid after
    // the local pointer is gone and also when the list grows.
    m_drops.append(drop);
    return *drop;
}

std::vector<Operation> ChatViewModelPublications::operations()
{
    using namespace ChatViewActions;
    const auto newChat = [](Stage& stage) { stage.viewModel.perform(StartNewChat {}); };
    const auto sendInput = [](Stage& stage) { stage.viewModel.sendCurrentInput(); };
    // Builds a step for either kind of capture. The inner function copies `append`, because it is
    // called long after the outer one has returned.
    const auto capture
        = [](bool append) { return [append](Stage& stage) { stage.viewModel.perform(CaptureScreenshot {append}); }; };
    const auto waitUntilCaptured
        = [](Stage& stage) { spinUntil([&stage] { return !stage.viewModel.state().isBusy; }); };
    // An answer that streams its first words and then waits.
    const auto streamingAnswer = [](Stage& stage) {
        FakeBackend::Script held = answer({"Partial "});
        // The last entry of the script is the completion, so the hold lands between the text and
        // the end: "Partial " arrives and the answer stays open.
        held.insert(held.size() - 1, FakeBackend::Hold {"never"});
        stage.backend.on("POST", "/v1/responses", held);
        stage.viewModel.perform(StartNewChat {});
        ask(stage.viewModel, u"Question"_s);
        // Waits for the words themselves, so that the operation starts with a partly written
        // message and not just with a request under way.
        spinUntil([&stage] {
            const std::optional<ConversationMessage> message = lastAssistantMessage(stage.viewModel);
            return message && message->text == u"Partial "_s;
        });
    };
    // A new conversation with a typed question, whose attempts get `scripts` in turn.
    const auto answering = [](QList<FakeBackend::Script> scripts) {
        // The scripts are copied into the function because it runs once for every publication
        // index, each time against a new backend.
        return [scripts](Stage& stage) {
            for (const FakeBackend::Script& script : scripts)
                stage.backend.on("POST", "/v1/responses", script);
            stage.viewModel.perform(StartNewChat {});
            // The text is typed but not sent: sending is the operation under test, and its
            // publications are to be counted from the first one.
            stage.viewModel.setInputText(u"Question"_s);
        };
    };
    // A refusal with the whole allowance spent: 5000 used of 5000, 0 remaining.
    const QByteArray quotaRefusal = R"({"error":{"code":"quota_exceeded"},"quota":{"tier":"anonymous","limit":5000,)"
                                    R"("used":5000,"remaining":0,"period_key":"2025-06","reset_at":"2025-07-01"}})";
    // Sends some text and then drops the connection, so a second attempt begins with half an
    // answer already in the conversation.
    const FakeBackend::Script brokenAttempt {FakeBackend::eventStreamHead(), delta("Half "), FakeBackend::Reset {}};

    return {
        {"SendIntoAnEmptyConversation", answering({answer({"An ", "answer."})}), sendInput, {}},
        {"SendIntoAFullConversation",
            [](Stage& stage) {
                // The first answer is used up by the preparation, the second is left for the
                // operation, which then starts with earlier messages in the conversation.
                stage.backend.on("POST", "/v1/responses", answer({"First answer."}));
                stage.backend.on("POST", "/v1/responses", answer({"Second ", "answer."}));
                stage.viewModel.perform(StartNewChat {});
                ask(stage.viewModel, u"First"_s);
                spinUntil([&stage] { return !stage.viewModel.state().isBusy; });
                stage.viewModel.setInputText(u"Second"_s);
            },
            sendInput, {}},
        {"SendAboutAScreenshot",
            [capture, waitUntilCaptured](Stage& stage) {
                stage.backend.on("POST", "/v1/responses", answer({"A chart."}));
                capture(false)(stage);
                // The capture finishes in the background, so the question is typed only once the
                // view model is no longer busy.
                waitUntilCaptured(stage);
                stage.viewModel.setInputText(u"What is it?"_s);
            },
            sendInput, {}},
        {"SendAboutAnImportedFile",
            [](Stage& stage) {
                stage.backend.on("POST", "/v1/responses", answer({"Notes."}));
                // No new chat is started first, because an import without a conversation creates
                // one.
                stage.viewModel.importAttachments(stage.fixture.dropOf({u"notes.txt"_s}));
                stage.viewModel.setInputText(u"Summarize"_s);
            },
            sendInput, {}},
        {"SendWithAQuickAction",
            [](Stage& stage) {
                stage.backend.on("POST", "/v1/responses", answer({"Short."}));
                stage.viewModel.perform(StartNewChat {});
                stage.viewModel.setSelectedQuickAction(QuickAction::all().at(1));
                stage.viewModel.setInputText(u"A long text"_s);
            },
            sendInput, {}},
        {"SendThatIsRetried", answering({brokenAttempt, answer({"Whole ", "answer."})}), sendInput, {}},
        {"SendThatFailsTwice", answering({brokenAttempt, FakeBackend::respond(503, "busy", "text/plain")}), sendInput,
            {}},
        {"SendRefusedForTheQuota", answering({FakeBackend::respond(402, quotaRefusal)}), sendInput, {}},
        {"StopWhileStreaming", streamingAnswer, [](Stage& stage) { stage.viewModel.perform(StopResponse {}); }, {}},
        {"CaptureIntoANewConversation", newChat, capture(false), {}},
        {"CaptureIntoTheCurrentConversation", newChat, capture(true), {}},
        {"CaptureWhileStreaming", streamingAnswer, capture(true), {}},
        {"CaptureDismissed", newChat, capture(true), u"exit 1"_s},
        {"CaptureFailing", newChat, capture(true), u"echo 'No display.' >&2\nexit 2"_s},
        {"ImportIntoNoConversation", [](Stage&) {},
            [](Stage& stage) {
                stage.viewModel.importAttachments(stage.fixture.dropOf({u"notes.txt"_s, u"tool.exe"_s}));
            },
            {}},
        {"ImportIntoTheCurrentConversation", newChat,
            [](Stage& stage) {
                stage.viewModel.importAttachments(stage.fixture.dropOf({u"notes.txt"_s, u"report.pdf"_s}));
            },
            {}},
        {"RemoveAnAttachment",
            [](Stage& stage) { stage.viewModel.importAttachments(stage.fixture.dropOf({u"notes.txt"_s})); },
            [](Stage& stage) {
                stage.viewModel.removeAttachment(stage.viewModel.state().session->attachments.at(0).id);
            },
            {}},
        {"QuotaActionSignsIn",
            [quotaRefusal](Stage& stage) {
                stage.backend.on("POST", "/v1/responses", FakeBackend::respond(402, quotaRefusal));
                stage.viewModel.perform(StartNewChat {});
                ask(stage.viewModel, u"Question"_s);
                // The refusal has to be fully handled first, so that the action starts from a view
                // model that is at rest.
                spinUntil([&stage] { return !stage.viewModel.state().isBusy; });
                FakeAccountService& account = stage.fixture.m_account;
                // The account has no user here, which is what separates this row from the checkout
                // row. The fake service belongs to the fixture and outlives a single run, so each
                // preparation sets its answers again.
                account.status = {
                    {u"anonymous"_s, 5000, 5000, 0, u"2025-06"_s, u"2025-07-01"_s}, std::nullopt, std::nullopt, true};
                account.challenge = {u"challenge-1"_s, QUrl(u"https://tarnwick.test/login"_s)};
            },
            [](Stage& stage) { stage.viewModel.perform(StartQuotaAction {}); }, {}},
        {"QuotaActionOpensTheCheckout",
            [](Stage& stage) {
                FakeAccountService& account = stage.fixture.m_account;
                // A user is present this time, and the service has a checkout page to give out
                // instead of a login challenge.
                account.status = {{u"free"_s, 5000, 5000, 0, u"2025-06"_s, u"2025-07-01"_s},
                    TarnwickUserSummary {u"user-1"_s, u"a@example.test"_s, u"free"_s, std::nullopt}, std::nullopt,
                    true};
                account.checkout = QUrl(u"https://tarnwick.test/checkout"_s);
                stage.viewModel.perform(StartNewChat {});
            },
            [](Stage& stage) { stage.viewModel.perform(StartQuotaAction {}); }, {}},
        {"NewChatWhileStreaming", streamingAnswer, newChat, {}},
        {"CloseWhileStreaming", streamingAnswer, [](Stage& stage) { stage.viewModel.perform(CloseConversation {}); },
            {}},
        {"ModelChange", newChat, [](Stage& stage) { stage.viewModel.perform(SelectModel {TarnwickModel::gpt54Mini}); },
            {}},
        {"QuickActionChosen",
            [](Stage& stage) {
                stage.viewModel.perform(StartNewChat {});
                // The query has to leave at least one action, because choosing from an empty list
                // does nothing and would publish nothing.
                stage.viewModel.showQuickActionPicker(u"s"_s);
            },
            [](Stage& stage) { stage.viewModel.selectHighlightedQuickAction(); }, {}},
        {"TypingASlashCommand", newChat, [](Stage& stage) { stage.viewModel.showQuickActionPicker(u"ex"_s); }, {}},
        {"PreviewLoaded", [](Stage&) {}, [](Stage& stage) { stage.viewModel.loadPreviewSession(); }, {}},
    };
}

std::vector<PublicationCase> ChatViewModelPublications::cases()
{
    std::vector<PublicationCase> result;
    for (const Operation& operation : operations()) {
        // Each operation becomes two tests, one per way of ending the conversation.
        result.push_back({operation, Interference::closeConversation});
        result.push_back({operation, Interference::startNewChat});
    }
    return result;
}

// Prepares a new view model, runs the operation while counting its publications, and ends the
// conversation inside the callback of publication `index`. Once everything has settled, the state
// must equal the one seen right after that ending, and the view model must still answer a
// question.
bool ChatViewModelPublications::runInterruptedAt(int index)
{
    const PublicationCase& row = GetParam();
    // A new backend for each run, so that scripts an interrupted operation never asked for cannot
    // answer the next one. It is declared before the view model and therefore outlives it.
    FakeBackend backend;
    m_serviceURL = backend.baseURL();
    auto viewModel = makeViewModel(
        row.operation.screenshotTool.isEmpty() ? QString() : m_tools.script(u"tool"_s, row.operation.screenshotTool));
    // No recorded copies of the state: they would share the session's lists and keep a freed one alive.
    viewModel->onChange = nullptr;
    // The coordinator's capture callbacks, so that their paths run too.
    viewModel->onCaptureCompleted = [](const ConversationSession&) {};
    viewModel->onCaptureFailed = [] {};
    Stage stage {*this, backend, *viewModel};
    // Runs without a change callback, so publications made here do not shift the index.
    row.operation.prepare(stage);

    int published = 0;
    bool interfered = false;
    std::string afterInterference;
    ChatViewModel& model = *viewModel;
    // Captures the view model by reference: a shared pointer stored in its own callback would keep
    // it alive, and settle() would wait for a use count of 1 in vain.
    model.onChange = [&model, &published, &interfered, &afterInterference, index, interference = row.interference] {
        // With index 3, calls 1 and 2 return here and call 3 goes on. Ending the conversation
        // publishes as well; those nested calls count as 4 and up and return at once.
        if (++published != index || interfered)
            return;
        interfered = true;
        if (interference == Interference::closeConversation)
            model.perform(ChatViewActions::CloseConversation {});
        else
            model.perform(ChatViewActions::StartNewChat {});
        // Taken before the callback returns to the interrupted operation, so whatever the
        // operation writes afterwards differs from this text.
        afterInterference = describe(model.state());
    };
    row.operation.run(stage);
    settle(viewModel);
    // Removed before the usability check, whose own publications are not meant to be interrupted.
    model.onChange = nullptr;

    // Without interference there is nothing to compare, since the operation ran to its normal end.
    if (interfered) {
        EXPECT_EQ(describe(model.state()), afterInterference) << "written after the conversation ended";
    }
    EXPECT_FALSE(model.state().isResponding);
    expectUsable(viewModel);
    return interfered;
}

void ChatViewModelPublications::expectUsable(const std::shared_ptr<ChatViewModel>& viewModel)
{
    // Starts with no requests, so the count at the end shows that the question was sent exactly
    // once and that no leftover work reached this backend.
    FakeBackend fresh;
    fresh.on("POST", "/v1/responses", answer({"Fresh ", "answer."}));
    m_serviceURL = fresh.baseURL();
    // Only a closed conversation needs this; one replaced by a new chat is used as it is, which
    // tests that session too.
    if (!viewModel->state().session)
        viewModel->perform(ChatViewActions::StartNewChat {});
    // A surface hides the picker once the text no longer starts with a slash.
    viewModel->hideQuickActionPicker();

    ask(*viewModel, u"Fresh question"_s);
    EXPECT_TRUE(viewModel->state().isResponding);
    settle(viewModel);

    const std::optional<ConversationMessage> reply = lastAssistantMessage(*viewModel);
    // A failed assertion leaves only this function, so the loop in the test asks for fatal
    // failures itself.
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->text, u"Fresh answer."_s);
    EXPECT_EQ(viewModel->state().statusText, u"Ready"_s);
    EXPECT_EQ(fresh.requests().size(), 1);
}

TEST_P(ChatViewModelPublications, EndingTheConversationAtAnyPublicationLeavesTheViewModelUsable)
{
    // Far more publications than any operation makes; reaching it means the loop never ends.
    constexpr int limit = 200;
    // Starts at 1 because the callback counts before it compares, so the first publication has
    // number 1.
    int index = 1;
    for (; index < limit; ++index) {
        SCOPED_TRACE(::testing::Message() << "interfering at publication " << index);
        // The run that is not interrupted ends the loop, after it has checked the undisturbed
        // operation as well. A fatal failure also ends it, to avoid repeating the same failure for
        // every later index.
        if (!runInterruptedAt(index) || HasFatalFailure())
            break;
    }
    // Loading the preview publishes six times, for example: runs 1 to 6 are interrupted, run 7
    // returns false and the index stays at 7.
    EXPECT_LT(index, limit);
    EXPECT_GT(index, 1) << "the operation published nothing";
}

INSTANTIATE_TEST_SUITE_P(
    EveryOperation, ChatViewModelPublications, ::testing::ValuesIn(ChatViewModelPublications::cases()), PrintedName());

} // namespace
} // namespace tarnwick::test
