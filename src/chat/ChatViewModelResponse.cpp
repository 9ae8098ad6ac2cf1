// Sending the composer input and streaming the answer into the conversation.

#include "chat/ChatViewModel.h"

#include "backend/ResponsesClientError.h"
#include "chat/ConversationHistory.h"
#include "chat/ErrorDescription.h"
#include "model/TarnwickModelCatalog.h"
#include "model/TrimmedNonEmpty.h"
#include "support/CancellableWaits.h"
#include "support/CancellationError.h"

#include <ostream>

using namespace std::chrono_literals;

namespace tarnwick {

namespace {

constexpr auto attachmentReadinessInterval = 150ms;

QString trimmed(const QString& text)
{
    return trimmedNonEmpty(text).value_or(QString());
}

QString askingText(TarnwickModel model)
{
    return QStringLiteral("Asking ") + TarnwickModelCatalog::metadata(model).displayName + QStringLiteral("...");
}

QString retryingText(TarnwickModel model)
{
    return QStringLiteral("Retrying ") + TarnwickModelCatalog::metadata(model).displayName + QStringLiteral("...");
}

} // namespace

bool ChatViewModel::canSendCurrentInput() const
{
    if (!m_state.session || m_state.isBusy || m_state.isQuickActionPickerVisible)
        return false;
    const bool hasText = !trimmed(m_state.inputText).isEmpty();
    if (!m_state.selectedQuickAction)
        return hasText;
    return hasText || m_state.session->hasReferencedAttachments();
}

void ChatViewModel::sendCurrentInput()
{
    if (!canSendCurrentInput())
        return;
    reloadConfig();
    const QString text = trimmed(m_state.inputText);
    if (const std::optional<QuickAction> action = m_state.selectedQuickAction) {
        const QString visibleText = action->visibleText(text);
        const QString modelText = action->modelPrompt(text);
        clearQuickActionState();
        assign(&ChatViewState::inputText, QString());
        send(visibleText, modelText);
        return;
    }
    assign(&ChatViewState::inputText, QString());
    send(text, std::nullopt);
}

void ChatViewModel::send(const QString& visibleText, const std::optional<QString>& modelText)
{
    reloadConfig();
    if (!m_state.session)
        return;
    cancelResponse(std::nullopt);
    assign(&ChatViewState::isBusy, true);
    assign(&ChatViewState::isResponding, true);
    clearQuotaActionState();
    assign(&ChatViewState::errorMessage, std::nullopt);
    assign(&ChatViewState::statusText,
        m_state.session->hasPendingAttachments() ? QStringLiteral("Preparing attachment...")
                                                 : askingText(m_state.session->model));

    const ResponseRun run {
        .sessionID = m_state.session->id,
        .assistantID = QUuid::createUuid(),
        .userMessageID = QUuid::createUuid(),
        .generation = m_responseGeneration,
        .question = modelText.value_or(visibleText),
    };
    editSession([&run, &visibleText, &modelText](ConversationSession& session) {
        session.messages.append(
            ConversationMessage {run.userMessageID, ConversationRole::user, visibleText, modelText, std::nullopt});
    });
    m_activeResponse = ActiveResponse {run.sessionID, run.assistantID};
    // The source exists before the task starts: the task runs up to its first wait inside this call.
    m_responseTask.emplace();
    runResponse(shared_from_this(), run, m_responsesClient, m_responseTask->get_token());
}

QCoro::Task<void> ChatViewModel::runResponse(
    std::shared_ptr<ChatViewModel> self, ResponseRun run, ResponsesClient client, std::stop_token stop)
{
    std::exception_ptr failure;
    try {
        const ConversationSession session = co_await self->waitForModelReadySession(run.sessionID, stop);
        if (!self->isCurrentResponse(run.generation, run.sessionID))
            co_return;
        self->appendAssistantPlaceholder(run.assistantID);
        self->setAssistantActivity(QStringLiteral("Thinking"), run.assistantID);
        // onChange may have stopped the answer or closed the conversation at either publication.
        if (!self->isCurrentResponse(run.generation, run.sessionID))
            co_return;
        self->assign(&ChatViewState::statusText, askingText(session.model));
        if (!self->isCurrentResponse(run.generation, run.sessionID))
            co_return;

        const std::weak_ptr<ChatViewModel> weakSelf = self;
        const StreamedResponse response
            = co_await client.streamResponse(historyBeforeQuestion(session, run.userMessageID), run.question,
                self->m_hostedWebSearchEnabled, deltaHandler(weakSelf, run), activityHandler(weakSelf, run),
                retryHandler(weakSelf, run, session.model), stop);
        self->completeResponse(run, response);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    self->failResponse(run, failure);
}

QCoro::Task<ConversationSession> ChatViewModel::waitForModelReadySession(QUuid sessionID, std::stop_token stop)
{
    for (;;) {
        if (stop.stop_requested())
            throw CancellationError();
        if (!m_state.session)
            throw ResponsesClientError::missingOutput();
        if (m_state.session->id != sessionID)
            throw CancellationError();
        // An explicit copy: QCoro's return_value moves from a non-const lvalue.
        if (!m_state.session->hasPendingAttachments())
            co_return ConversationSession(*m_state.session);
        co_await sleepFor(attachmentReadinessInterval, stop);
    }
}

ResponsesClient::TextCallback ChatViewModel::deltaHandler(std::weak_ptr<ChatViewModel> weakSelf, ResponseRun run)
{
    return [weakSelf = std::move(weakSelf), run = std::move(run)](const QString& delta) {
        const auto self = weakSelf.lock();
        if (!self || !self->isCurrentResponse(run.generation, run.sessionID))
            return;
        self->clearAssistantActivity(run.assistantID);
        self->updateAssistantMessage(run.assistantID, AssistantEdit::append, delta);
    };
}

ResponsesClient::TextCallback ChatViewModel::activityHandler(std::weak_ptr<ChatViewModel> weakSelf, ResponseRun run)
{
    return [weakSelf = std::move(weakSelf), run = std::move(run)](const QString& headline) {
        const auto self = weakSelf.lock();
        if (!self || !self->isCurrentResponse(run.generation, run.sessionID))
            return;
        self->setAssistantActivity(headline, run.assistantID);
    };
}

std::function<void()> ChatViewModel::retryHandler(
    std::weak_ptr<ChatViewModel> weakSelf, ResponseRun run, TarnwickModel model)
{
    return [weakSelf = std::move(weakSelf), run = std::move(run), model] {
        const auto self = weakSelf.lock();
        if (!self || !self->isCurrentResponse(run.generation, run.sessionID))
            return;
        self->updateAssistantMessage(run.assistantID, AssistantEdit::replace, QString());
        self->setAssistantActivity(QStringLiteral("Retrying"), run.assistantID);
        self->assign(&ChatViewState::statusText, retryingText(model));
    };
}

bool ChatViewModel::isCurrentResponse(qint64 generation, const QUuid& sessionID) const
{
    return m_responseGeneration == generation && m_state.session && m_state.session->id == sessionID;
}

void ChatViewModel::completeResponse(const ResponseRun& run, const StreamedResponse& response)
{
    if (!isCurrentResponse(run.generation, run.sessionID))
        return;
    clearAssistantActivity(run.assistantID);
    if (response.text.isEmpty())
        updateAssistantMessage(run.assistantID, AssistantEdit::remove);
    else
        updateAssistantMessage(run.assistantID, AssistantEdit::replace, response.text);
    writeUsageLine(response);
    assign(&ChatViewState::statusText, QStringLiteral("Ready"));
    finishResponse(run);
}

void ChatViewModel::failResponse(const ResponseRun& run, const std::exception_ptr& failure)
{
    if (!isCurrentResponse(run.generation, run.sessionID))
        return;
    if (isCancellationError(failure)) {
        // A partial answer stays.
        removeEmptyAssistantMessage(run.assistantID);
        clearAssistantActivity(run.assistantID);
        // A change callback may have ended the conversation meanwhile.
        if (!isCurrentResponse(run.generation, run.sessionID))
            return;
        assign(&ChatViewState::statusText, QStringLiteral("Stopped"));
    } else {
        clearAssistantActivity(run.assistantID);
        updateAssistantMessage(run.assistantID, AssistantEdit::remove);
        if (!isCurrentResponse(run.generation, run.sessionID))
            return;
        applyResponseError(failure);
    }
    finishResponse(run);
}

void ChatViewModel::finishResponse(const ResponseRun& run)
{
    if (!isCurrentResponse(run.generation, run.sessionID))
        return;
    m_responseTask.reset();
    m_activeResponse.reset();
    assign(&ChatViewState::isResponding, false);
    assign(&ChatViewState::isBusy, false);
}

void ChatViewModel::applyResponseError(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ResponsesClientError& error) {
        if (error.kind() == ResponsesClientError::Kind::quotaExceeded) {
            assign(&ChatViewState::errorMessage, std::nullopt);
            setQuotaExceededNotice(QuotaExceededNotice {error.quota()});
            assign(&ChatViewState::statusText, QStringLiteral("Quota reached"));
            return;
        }
    } catch (...) {
    }
    clearQuotaActionState();
    assign(&ChatViewState::errorMessage, errorDescription(failure));
    assign(&ChatViewState::statusText, QStringLiteral("Error"));
}

void ChatViewModel::writeUsageLine(const StreamedResponse& response)
{
    if (!response.inputTokens)
        return;
    *m_standardOutput << "[tarnwick] response usage input_tokens=" << *response.inputTokens
                      << " cached_tokens=" << response.cachedInputTokens.value_or(0) << '\n'
                      << std::flush;
}

void ChatViewModel::cancelResponse(const std::optional<QString>& statusText)
{
    ++m_responseGeneration;
    if (m_responseTask) {
        m_responseTask->request_stop();
        m_responseTask.reset();
    }
    removeActiveResponsePlaceholder();
    m_activeResponse.reset();
    assign(&ChatViewState::isResponding, false);
    assign(&ChatViewState::isBusy, false);
    assign(&ChatViewState::assistantActivities, QHash<QUuid, AssistantActivity>());
    if (statusText)
        assign(&ChatViewState::statusText, *statusText);
}

} // namespace tarnwick
