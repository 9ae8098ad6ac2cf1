/*
 * Creates the view model, applies the actions a surface sends, and replaces or clears its
 * conversation. State changes go through m_state, whose callback is publish(): it drops the
 * attachment copies of a conversation no longer shown and then calls onChange. Because onChange
 * may call straight back in, the longer operations take a generation number first and run as
 * separate steps that stop once the number is out of date. Construction has two stages, since the
 * settings observer needs a weak pointer that exists only after make_shared has returned.
 */
#include "chat/ChatViewModel.h"

#include "chat/PreviewSessionFactory.h"
#include "chat/ScreenshotCaptureService.h"
#include "model/TarnwickSettingsStore.h"
#include "support/RunCallback.h"

#include <QDesktopServices>

#include <iostream>

namespace tarnwick {

namespace {

// Inherits the call operator of every lambda given to it, so std::visit picks the handler by the
// type of the action. With no catch-all handler in perform(), an action type without a lambda of
// its own fails to compile.
template <typename... Cases> struct Overloaded : Cases... {
    using Cases::operator()...;
};
// Clang before 17 does not deduce an aggregate's template arguments by itself.
template <typename... Cases> Overloaded(Cases...) -> Overloaded<Cases...>;

} // namespace

// The token type is private, so outside code cannot call the public constructor, which make_shared
// needs, and has to come through here.
std::shared_ptr<ChatViewModel> ChatViewModel::create(AppConfig config, Services services)
{
    auto viewModel = std::make_shared<ChatViewModel>(ConstructionToken(), std::move(config), std::move(services));
    // Must follow make_shared: inside the constructor weak_from_this() is still empty, and the
    // observer would never reach the view model.
    viewModel->observeSettings();
    return viewModel;
}

// Members are initialised in the order the header declares them, not in the order of this list.
// makeResponsesClient() reads the configuration, the store and both token functions, so
// m_responsesClient has to stay declared after them.
ChatViewModel::ChatViewModel(ConstructionToken, AppConfig config, Services services)
    : m_state([this] { publish(); }),
      m_config(std::move(config)),
      m_settingsStore(services.settingsStore),
      m_accountService(services.accountService),
      m_screenshotService(std::move(services.screenshotService)),
      m_attachmentImportService(std::move(services.attachmentImportService)),
      m_openURL(std::move(services.openURL)),
      m_loadConfig(std::move(services.loadConfig)),
      m_accessTokenProvider(std::move(services.accessTokenProvider)),
      m_accessTokenRenewer(std::move(services.accessTokenRenewer)),
      m_standardOutput(services.standardOutput),
      m_responsesClient(makeResponsesClient())
{
    // The fallback captures the store's address instead of this. The store outlives every view
    // model, so the service stays usable even if something else still holds it.
    if (!m_screenshotService) {
        TarnwickSettingsStore* store = &m_settingsStore;
        m_screenshotService = std::make_shared<ScreenshotCaptureService>(
            [store] { return store->load(); }, ScreenshotCaptureService::sessionCapture());
    }
    // Nobody can listen yet, so this is heard by no one.
    m_state.assign(&ChatViewState::statusText, QStringLiteral("Ready"));
}

void ChatViewModel::observeSettings()
{
    // The connection lives as long as its context; a change posted on another thread is queued to
    // the context's (GUI) thread, one posted on the GUI thread is delivered at once.
    m_settingsObserver = std::make_unique<QObject>();
    // A settings change alters no field of the state, yet currentSettings() now answers
    // differently, so listeners are told through a plain publish(). The lambda locks the weak
    // pointer to keep the view model alive during the call without the connection owning it.
    QObject::connect(
        &m_settingsStore, &TarnwickSettingsStore::didChange, m_settingsObserver.get(), [weakSelf = weak_from_this()] {
            if (const auto self = weakSelf.lock())
                self->publish();
        });
}

std::ostream* ChatViewModel::defaultStandardOutput()
{
    // The stream is static, so the pointer held in m_standardOutput carries no ownership.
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

ChatViewModel::~ChatViewModel()
{
    // publish() handles conversations that were replaced or closed. The one still shown at the end
    // has no later publication, so its copies are removed here.
    if (m_state->session)
        m_attachmentImportService.removeConversationCopies(m_state->session->id);
}

void ChatViewModel::publish()
{
    // Nothing of a conversation is kept once it ends: a new chat, a close or a capture in a new
    // conversation takes the copies of its attachments along.
    const QUuid current = m_state->session ? m_state->session->id : QUuid();
    // Going from conversation A to B, or from A to none, removes A's copies; going from none to A
    // removes nothing, and neither does a further change within A.
    if (m_publishedSessionID != current && !m_publishedSessionID.isNull())
        m_attachmentImportService.removeConversationCopies(m_publishedSessionID);
    // Stored before the callback runs, because onChange may change the state and re-enter
    // publish(), which must compare against the conversation already handled.
    m_publishedSessionID = current;
    runCallback(onChange);
}

// The client gets a function that loads the settings when called, not a snapshot. It captures the
// store and not the view model, so a client handed to a response task does not depend on this
// object for its settings.
ResponsesClient ChatViewModel::makeResponsesClient() const
{
    TarnwickSettingsStore* store = &m_settingsStore;
    return ResponsesClient {m_config, [store] { return store->load(); }, m_accessTokenProvider, m_accessTokenRenewer};
}

void ChatViewModel::reloadConfig()
{
    // If loading throws, the assignment never happens, and the previous configuration and client
    // stay in place as a pair.
    m_config = m_loadConfig();
    // The client is built from m_config, so it has to be rebuilt after the configuration changes.
    m_responsesClient = makeResponsesClient();
    m_state.assign(&ChatViewState::statusText, QStringLiteral("Ready"));
}

void ChatViewModel::perform(const ChatViewAction& action)
{
    // Stopping passes a status text to cancelResponse(), whereas a new chat and a close go through
    // the full reset and differ only in the session they leave behind: a fresh one or none.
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
    m_state.assign(&ChatViewState::inputText, text);
}

ConversationSession ChatViewModel::newSession() const
{
    // The default model is read at this moment; a later change of the setting does not touch a
    // conversation that already exists.
    return ConversationSession {QUuid::createUuid(), std::nullopt, currentSettings().defaultModel, {}, {}};
}

void ChatViewModel::setSessionModel(TarnwickModel model)
{
    // The model is fixed while an answer is running. Choosing the model already set returns early
    // too, so no needless publication follows.
    if (m_state->isResponding || !m_state->session || m_state->session->model == model)
        return;
    m_state.editSession([model](ConversationSession& session) { session.model = model; });
}

void ChatViewModel::resetConversationState(std::optional<ConversationSession> session)
{
    // A close or new chat that a change callback starts meanwhile wins: this one then stops.
    const qint64 generation = ++m_conversationGeneration;
    // Say this reset took generation 4 and a callback in one of its steps starts a new chat, which
    // takes 5. The test 4 == 5 then fails and the remaining steps are skipped, so the older reset
    // cannot overwrite the newer conversation.
    runStepsWhile([this, generation] { return isConversationCurrent(generation); },
        [this] { cancelResponse(std::nullopt); },
        [this] {
            m_captureTask.cancel();
            m_state.assign(&ChatViewState::inputText, QString());
        },
        [this] { clearQuickActionState(); }, [this] { clearQuotaActionState(); },
        [this] { m_state.assign(&ChatViewState::errorMessage, std::nullopt); },
        [this] { m_state.assign(&ChatViewState::noticeMessage, std::nullopt); },
        [this] { m_state.assign(&ChatViewState::assistantActivities, QHash<QUuid, AssistantActivity>()); },
        [this, &session] { m_state.assign(&ChatViewState::session, std::move(session)); },
        [this] { m_state.assign(&ChatViewState::statusText, QStringLiteral("Ready")); });
}

void ChatViewModel::loadPreviewSession()
{
    // Raising the generation makes operations begun under the earlier conversation stop at their
    // next check.
    const qint64 generation = ++m_conversationGeneration;
    runStepsWhile([this, generation] { return isConversationCurrent(generation); },
        [this] { m_state.assign(&ChatViewState::assistantActivities, QHash<QUuid, AssistantActivity>()); },
        [this] { clearQuotaActionState(); }, [this] { m_state.assign(&ChatViewState::errorMessage, std::nullopt); },
        [this] {
            m_state.assign(
                &ChatViewState::session, std::optional<ConversationSession>(PreviewSessionFactory::makeSession()));
        },
        [this] { m_state.assign(&ChatViewState::statusText, QStringLiteral("Ready")); });
}

void ChatViewModel::setQuotaExceededNotice(const std::optional<QuotaExceededNotice>& notice)
{
    // A quota action still running can no longer write its outcome.
    m_quotaActionTask.cancel();
    m_state.assign(&ChatViewState::quotaExceededNotice, notice);
    m_state.assign(&ChatViewState::quotaActionStatus, QuotaActionStatus::idle());
}

void ChatViewModel::clearQuotaActionState()
{
    // Setting no notice also cancels a running quota action and returns its status to idle, so
    // callers need no separate cancel.
    setQuotaExceededNotice(std::nullopt);
}

} // namespace tarnwick
