/*
 * Builds view models around a settings store, folders, a backend and screenshot scripts that
 * belong to the test, and records the states they publish so that tests can check the sequence as
 * well as the end. The constructor saves the settings first, makeViewModel then wires the services
 * and attaches the recorder, and TearDown waits until each model made has been destroyed. That
 * wait matters because the services and callbacks keep pointers into the fixture.
 */
#include "ChatViewModelFixture.h"

#include "chat/ScreenshotCaptureService.h"
#include "support/RunTask.h"

#include <QDir>

#include <algorithm>

namespace tarnwick::test {

namespace {

// Drops repeats that follow each other but keeps later returns: A, A, B, A gives A, B, A. A state
// without a value is skipped and does not break a run, so A, nothing, A gives a single A.
template <typename Value> QStringList collapsed(const QList<ChatViewState>& states, Value value)
{
    QStringList values;
    for (const ChatViewState& state : states) {
        const std::optional<QString> current = value(state);
        if (current && (values.isEmpty() || values.constLast() != *current))
            values.append(*current);
    }
    return values;
}

} // namespace

// The callback stores a full copy of the state at each change. It refers to both objects without
// owning them, so the recorder must outlive the view model. Recorders attached to several models
// mix their states in one list.
void StateRecorder::attach(ChatViewModel& viewModel)
{
    viewModel.onChange = [this, &viewModel] { m_states.append(viewModel.state()); };
}

QStringList StateRecorder::statusTexts() const
{
    return collapsed(m_states, [](const ChatViewState& state) { return std::optional<QString>(state.statusText); });
}

// A message has a headline only while the state holds an activity for it; states before and after
// are skipped.
QStringList StateRecorder::activityHeadlines(const QUuid& messageID) const
{
    return collapsed(m_states, [&messageID](const ChatViewState& state) -> std::optional<QString> {
        const auto activity = state.assistantActivities.constFind(messageID);
        if (activity == state.assistantActivities.cend())
            return std::nullopt;
        return activity->headline;
    });
}

// Shows how one message's text grew from state to state. States without a session or without that
// message add nothing.
QStringList StateRecorder::messageTexts(const QUuid& messageID) const
{
    return collapsed(m_states, [&messageID](const ChatViewState& state) -> std::optional<QString> {
        if (!state.session)
            return std::nullopt;
        for (const ConversationMessage& message : state.session->messages) {
            if (message.id == messageID)
                return message.text;
        }
        return std::nullopt;
    });
}

// Members are built in the order the class declares them, so m_folder must come before
// m_settingsStore and m_backend before m_serviceURL.
ChatViewModelFixture::ChatViewModelFixture()
    : m_settingsStore(
        m_folder.filePath(QStringLiteral("Tarnwick.conf")), [this] { return QUrl::fromLocalFile(desktopFolder()); }),
      m_serviceURL(m_backend.baseURL())
{
    // Only these two folders are made here. Tests of the fallbacks point the settings at a missing
    // folder or delete the desktop one.
    QDir(m_folder.path()).mkpath(QStringLiteral("shots"));
    QDir(m_folder.path()).mkpath(QStringLiteral("desktop"));
    TarnwickSettings settings;
    settings.screenshotDirectory = QUrl::fromLocalFile(screenshotFolder());
    settings.defaultModel = TarnwickModel::gpt55;
    m_settingsStore.save(settings);
}

ChatViewModelFixture::~ChatViewModelFixture() = default;

void ChatViewModelFixture::TearDown()
{
    // The test's own pointers are gone by now, so only tasks can still hold a model. A test that
    // leaves a tool hanging or an answer held must end it first. With no models made, this returns
    // at once.
    spinUntil([this] {
        return std::all_of(m_made.cbegin(), m_made.cend(), [](const auto& made) { return made.expired(); });
    });
}

std::shared_ptr<ChatViewModel> ChatViewModelFixture::makeViewModel(QString screenshotTool)
{
    // Settings are loaded anew at each call, so a change saved by a test reaches models that
    // already exist.
    TarnwickSettingsStore* store = &m_settingsStore;
    const QString desktop = desktopFolder();
    const QString privateScreenshots = privateFolder();
    auto screenshots = std::make_shared<ScreenshotCaptureService>([store] { return store->load(); },
        screenshotTool.isEmpty() ? m_tools.savingPNG() : screenshotTool,
        [desktop] { return QUrl::fromLocalFile(desktop); },
        [privateScreenshots] { return QUrl::fromLocalFile(privateScreenshots); });
    // Used for the first configuration and again whenever the model reloads it. m_configSource is
    // looked up at each call, so a test can replace it in between.
    const auto config = [this] {
        return m_configSource ? m_configSource() : AppConfig {m_serviceURL, QStringLiteral("dev-token")};
    };
    auto viewModel = ChatViewModel::create(config(),
        ChatViewModel::Services {
            .settingsStore = m_settingsStore,
            .accountService = m_account,
            .screenshotService = std::move(screenshots),
            .attachmentImportService = AttachmentImportService([folder = attachmentFolder()] { return folder; }),
            .openURL =
                [this](const QUrl& url) {
                    m_openedURLs.append(url);
                    return m_browserOpens;
                },
            .loadConfig = config,
            .standardOutput = &m_output,
        });
    // Attached after creation, so states published inside create are not recorded.
    m_recorder.attach(*viewModel);
    // Held weakly, or TearDown would wait for models that this very list keeps alive.
    m_made.append(viewModel);
    return viewModel;
}

void ChatViewModelFixture::ask(ChatViewModel& viewModel, const QString& text)
{
    viewModel.setInputText(text);
    viewModel.sendCurrentInput();
}

// Searches from the end and returns a copy, which stays valid when the session changes. Without a
// session or an assistant message the result is empty.
std::optional<ConversationMessage> ChatViewModelFixture::lastAssistantMessage(const ChatViewModel& viewModel)
{
    if (!viewModel.state().session)
        return std::nullopt;
    const QList<ConversationMessage>& messages = viewModel.state().session->messages;
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (message->role == ConversationRole::assistant)
            return *message;
    }
    return std::nullopt;
}

// Returns at once if the model is not busy yet, so call it only after an action that sets the flag
// before returning.
void ChatViewModelFixture::waitUntilIdle(const ChatViewModel& viewModel) const
{
    spinUntil([&viewModel] { return !viewModel.state().isBusy; });
}

// The text goes into the JSON as it is, so quotes, backslashes and line breaks must already be
// escaped by the caller.
FakeBackend::Body ChatViewModelFixture::delta(const QByteArray& text)
{
    return FakeBackend::event(R"({"type":"response.output_text.delta","delta":")" + text + R"("})");
}

// Yields the head, a created event, one event for each delta and a completed event, in that order.
// Usage is raw JSON: {"a":1} becomes {"usage":{"a":1}}, and without it the response is {}.
FakeBackend::Script ChatViewModelFixture::answer(const QList<QByteArray>& deltas, const QByteArray& usage)
{
    FakeBackend::Script script {FakeBackend::eventStreamHead(), FakeBackend::event(R"({"type":"response.created"})")};
    for (const QByteArray& text : deltas)
        script.append(delta(text));
    const QByteArray response = usage.isEmpty() ? QByteArray("{}") : R"({"usage":)" + usage + "}";
    script.append(FakeBackend::event(R"({"type":"response.completed","response":)" + response + "}"));
    return script;
}

void ChatViewModelFixture::onResponses(FakeBackend::Script script)
{
    m_backend.on("POST", "/v1/responses", std::move(script));
}

QByteArray ChatViewModelFixture::requestBody(qsizetype index) const
{
    // The index must be below the number of requests received so far, because at() has no fallback
    // value.
    return m_backend.requests().at(index).body;
}

} // namespace tarnwick::test
