#include "chat/ChatViewModel.h"

#include "chat/PreviewSessionFactory.h"
#include "chat/ScreenshotCaptureService.h"
#include "model/TarnwickSettingsStore.h"

#include <QDesktopServices>

#include <iostream>

namespace tarnwick {

namespace {

template <typename... Cases> struct Overloaded : Cases... {
    using Cases::operator()...;
};

} // namespace

std::shared_ptr<ChatViewModel> ChatViewModel::create(AppConfig config, Services services)
{
    auto viewModel = std::make_shared<ChatViewModel>(ConstructionToken(), std::move(config), std::move(services));
    viewModel->observeSettings();
    return viewModel;
}

ChatViewModel::ChatViewModel(ConstructionToken, AppConfig config, Services services)
    : m_config(std::move(config)),
      m_settingsStore(services.settingsStore),
      m_accountService(services.accountService),
      m_screenshotService(std::move(services.screenshotService)),
      m_attachmentImportService(std::move(services.attachmentImportService)),
      m_openURL(std::move(services.openURL)),
      m_loadConfig(std::move(services.loadConfig)),
      m_standardOutput(services.standardOutput),
      m_responsesClient(makeResponsesClient())
{
    if (!m_screenshotService) {
        TarnwickSettingsStore* store = &m_settingsStore;
        m_screenshotService = std::make_shared<ScreenshotCaptureService>([store] { return store->load(); });
    }
    // Nobody can listen yet, so this is heard by no one.
    assign(&ChatViewState::statusText, QStringLiteral("Ready"));
}

ChatViewModel::~ChatViewModel()
{
    // The response and capture tasks keep the view model alive, so only the quota task can still run.
    if (m_quotaActionTask)
        m_quotaActionTask->request_stop();
}

void ChatViewModel::observeSettings()
{
    // The connection lives as long as its context; a change posted on another thread is queued to
    // the context's (GUI) thread, one posted on the GUI thread is delivered at once.
    m_settingsObserver = std::make_unique<QObject>();
    QObject::connect(
        &m_settingsStore, &TarnwickSettingsStore::didChange, m_settingsObserver.get(), [weakSelf = weak_from_this()] {
            if (const auto self = weakSelf.lock())
                self->publish();
        });
}

std::ostream* ChatViewModel::defaultStandardOutput()
{
    return &std::cout;
}

bool ChatViewModel::openURLInBrowser(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

TarnwickSettings ChatViewModel::currentSettings() const
{
    return m_settingsStore.load();
}

void ChatViewModel::publish()
{
    // A copy, so that a callback that replaces onChange does not destroy itself while it runs.
    if (const std::function<void()> callback = onChange)
        callback();
}

ResponsesClient ChatViewModel::makeResponsesClient() const
{
    TarnwickSettingsStore* store = &m_settingsStore;
    return ResponsesClient {m_config, [store] { return store->load(); }};
}

void ChatViewModel::reloadConfig()
{
    m_config = m_loadConfig();
    m_responsesClient = makeResponsesClient();
    assign(&ChatViewState::statusText, QStringLiteral("Ready"));
}

void ChatViewModel::perform(const ChatViewAction& action)
{
    std::visit(Overloaded {
                   [this](const ChatViewActions::CaptureScreenshot& capture) {
                       startInteractiveScreenshot(capture.appendToCurrentSession);
                   },
                   [this](const ChatViewActions::SelectModel& select) { setSessionModel(select.model); },
                   [this](const ChatViewActions::SendCurrentInput&) { sendCurrentInput(); },
                   [this](const ChatViewActions::StopResponse&) { cancelResponse(QStringLiteral("Stopped")); },
                   [this](const ChatViewActions::StartNewChat&) { resetConversationState(newSession()); },
                   [this](const ChatViewActions::CloseConversation&) { resetConversationState(std::nullopt); },
                   [this](const ChatViewActions::StartQuotaAction&) { startQuotaAction(); },
               },
        action);
}

void ChatViewModel::setInputText(const QString& text)
{
    assign(&ChatViewState::inputText, text);
}

ConversationSession ChatViewModel::newSession() const
{
    return ConversationSession {QUuid::createUuid(), std::nullopt, currentSettings().defaultModel, {}, {}};
}

void ChatViewModel::setSessionModel(TarnwickModel model)
{
    if (m_state.isResponding || !m_state.session || m_state.session->model == model)
        return;
    editSession([model](ConversationSession& session) { session.model = model; });
}

void ChatViewModel::resetConversationState(std::optional<ConversationSession> session)
{
    cancelResponse(std::nullopt);
    cancelCapture();
    assign(&ChatViewState::inputText, QString());
    clearQuickActionState();
    clearQuotaActionState();
    assign(&ChatViewState::errorMessage, std::nullopt);
    assign(&ChatViewState::assistantActivities, QHash<QUuid, AssistantActivity>());
    assign(&ChatViewState::session, std::move(session));
    assign(&ChatViewState::statusText, QStringLiteral("Ready"));
}

void ChatViewModel::loadPreviewSession()
{
    assign(&ChatViewState::assistantActivities, QHash<QUuid, AssistantActivity>());
    clearQuotaActionState();
    assign(&ChatViewState::errorMessage, std::nullopt);
    assign(&ChatViewState::session, std::optional<ConversationSession>(PreviewSessionFactory::makeSession()));
    assign(&ChatViewState::statusText, QStringLiteral("Ready"));
}

void ChatViewModel::setQuotaExceededNotice(const std::optional<QuotaExceededNotice>& notice)
{
    // A quota action still running can no longer write its outcome.
    ++m_quotaActionGeneration;
    if (m_quotaActionTask) {
        m_quotaActionTask->request_stop();
        m_quotaActionTask.reset();
    }
    assign(&ChatViewState::quotaExceededNotice, notice);
    assign(&ChatViewState::quotaActionStatus, QuotaActionStatus::idle());
}

void ChatViewModel::clearQuotaActionState()
{
    setQuotaExceededNotice(std::nullopt);
}

void ChatViewModel::appendAssistantPlaceholder(const QUuid& assistantID)
{
    if (!m_state.session)
        return;
    const QList<ConversationMessage>& messages = m_state.session->messages;
    if (std::any_of(messages.cbegin(), messages.cend(),
            [&assistantID](const ConversationMessage& message) { return message.id == assistantID; }))
        return;
    editSession([&assistantID](ConversationSession& session) {
        session.messages.append(ConversationMessage {assistantID, ConversationRole::assistant, {}, {}, {}});
    });
}

namespace {

qsizetype indexOfMessage(const ConversationSession& session, const QUuid& id)
{
    const auto found = std::find_if(session.messages.cbegin(), session.messages.cend(),
        [&id](const ConversationMessage& message) { return message.id == id; });
    return found == session.messages.cend() ? -1 : found - session.messages.cbegin();
}

} // namespace

void ChatViewModel::setAssistantActivity(const QString& headline, const QUuid& assistantID)
{
    if (m_state.session) {
        const qsizetype index = indexOfMessage(*m_state.session, assistantID);
        if (index >= 0 && !m_state.session->messages.at(index).text.isEmpty())
            return;
    }
    const auto existing = m_state.assistantActivities.constFind(assistantID);
    if (existing != m_state.assistantActivities.cend() && existing->headline == headline)
        return;
    m_state.assistantActivities.insert(assistantID, AssistantActivity {headline});
    publish();
}

void ChatViewModel::clearAssistantActivity(const QUuid& assistantID)
{
    if (m_state.assistantActivities.remove(assistantID) > 0)
        publish();
}

void ChatViewModel::removeEmptyAssistantMessage(const QUuid& assistantID)
{
    if (!m_state.session)
        return;
    const qsizetype index = indexOfMessage(*m_state.session, assistantID);
    if (index < 0 || !m_state.session->messages.at(index).text.isEmpty())
        return;
    editSession([index](ConversationSession& session) { session.messages.removeAt(index); });
}

void ChatViewModel::updateAssistantMessage(const QUuid& assistantID, AssistantEdit edit, const QString& text)
{
    if (edit == AssistantEdit::remove)
        clearAssistantActivity(assistantID);
    // Looked up after the clear: onChange may have closed or replaced the conversation meanwhile.
    if (!m_state.session)
        return;
    const qsizetype index = indexOfMessage(*m_state.session, assistantID);
    if (index < 0)
        return;
    editSession([index, edit, &text](ConversationSession& session) {
        switch (edit) {
        case AssistantEdit::append:
            session.messages[index].text += text;
            break;
        case AssistantEdit::replace:
            session.messages[index].text = text;
            break;
        case AssistantEdit::remove:
            session.messages.removeAt(index);
            break;
        }
    });
}

void ChatViewModel::removeActiveResponsePlaceholder()
{
    if (!m_activeResponse || !m_state.session || m_state.session->id != m_activeResponse->sessionID)
        return;
    removeEmptyAssistantMessage(m_activeResponse->assistantID);
}

} // namespace tarnwick
