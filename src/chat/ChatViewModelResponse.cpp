// Sending the composer input and streaming the answer into the conversation.

#include "chat/ChatViewModel.h"

#include "backend/ResponsesClientError.h"
#include "chat/ConversationHistory.h"
#include "chat/ErrorDescription.h"
#include "model/TarnwickModelCatalog.h"
#include "model/TrimmedNonEmpty.h"
#include "support/CancellableWaits.h"
#include "support/CancellationError.h"
#include "support/RunCallback.h"

#include <ostream>

using namespace std::chrono_literals;

namespace tarnwick {

namespace {

// The pause between two looks at the pending attachments in waitForModelReadySession; one that
// becomes ready just after a look is noticed about 150 ms later.
constexpr auto attachmentReadinessInterval = 150ms;

// Blank input comes back as an empty string, so callers can test isEmpty() and need not handle an
// optional.
QString trimmed(const QString& text)
{
    return trimmedNonEmpty(text).value_or(QString());
}

QString askingText(TarnwickModel model)
{
    return QStringLiteral("Asking %1...").arg(TarnwickModelCatalog::metadata(model).displayName);
}

QString retryingText(TarnwickModel model)
{
    return QStringLiteral("Retrying %1...").arg(TarnwickModelCatalog::metadata(model).displayName);
}

// The quota card for an answer refused for an exhausted quota; none for every other failure.
std::optional<QuotaExceededNotice> quotaExceededNotice(const std::exception_ptr& failure)
{
    // Rethrowing is how the type behind an exception_ptr can be inspected, so failure must not be
    // null. The empty catch-all keeps every other exception from escaping and lets it fall through
    // to nullopt.
    try {
        std::rethrow_exception(failure);
    } catch (const ResponsesClientError& error) {
        if (error.kind() == ResponsesClientError::Kind::quotaExceeded)
            return QuotaExceededNotice {error.quota()};
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

bool ChatViewModel::canSendCurrentInput() const
{
    // A picker that offers actions takes Return; one with nothing to offer leaves the text as typed.
    const bool pickerOffersActions
        = m_state->isQuickActionPickerVisible && !QuickAction::filtered(m_state->quickActionQuery).isEmpty();
    if (!m_state->session || m_state->isBusy || pickerOffersActions)
        return false;
    const bool hasText = !trimmed(m_state->inputText).isEmpty();
    // Without a quick action the text alone decides. With one, a referenced attachment can stand
    // in for text: blank input plus an action plus such an attachment can be sent, while the same
    // input without the action cannot.
    if (!m_state->selectedQuickAction)
        return hasText;
    return hasText || m_state->session->hasReferencedAttachments();
}

void ChatViewModel::sendCurrentInput()
{
    if (!canSendCurrentInput())
        return;
    // Taken before the first publication: a change callback may end the conversation at any of them.
    const qint64 conversation = m_conversationGeneration;
    // Text and action are copied out first, because the steps below empty inputText and reset the
    // quick action before send gets to use them.
    const QString text = trimmed(m_state->inputText);
    const std::optional<QuickAction> action = m_state->selectedQuickAction;
    const QString visibleText = action ? action->visibleText(text) : text;
    // With an action the conversation shows visibleText while the model is asked modelText.
    // Without one modelText stays empty and send falls back to visibleText for the question.
    const std::optional<QString> modelText = action ? std::optional(action->modelPrompt(text)) : std::nullopt;
    const bool sending = runStepsWhile([this, conversation] { return isConversationCurrent(conversation); },
        [this] { reloadConfig(); },
        [this, &action] {
            if (action || m_state->isQuickActionPickerVisible)
                clearQuickActionState();
        },
        [this] { m_state.assign(&ChatViewState::inputText, QString()); });
    if (sending)
        send(visibleText, modelText);
}

// Ends any earlier answer, publishes the busy state and the user's message, then starts
// runResponse. The steps run under a condition because a change callback may stop the answer or
// replace the session between two of them.
void ChatViewModel::send(const QString& visibleText, const std::optional<QString>& modelText)
{
    const qint64 conversation = m_conversationGeneration;
    // The session belongs to the condition because the code below dereferences it, and both steps
    // can run foreign callbacks that take it away.
    if (!runStepsWhile([this, conversation] { return isConversationCurrent(conversation) && m_state->session; },
            [this] { reloadConfig(); }, [this] { cancelResponse(std::nullopt); }))
        return;

    // Only the wording is chosen here; the wait for the attachments happens in
    // waitForModelReadySession.
    const QString status = m_state->session->hasPendingAttachments() ? QStringLiteral("Preparing attachment...")
                                                                     : askingText(m_state->session->model);
    // The task exists before the first publication, so that a change callback can stop it like any other.
    const std::stop_token stop = m_responseTask.restart();
    // The identity of this answer, which later steps and callbacks compare with the state through
    // isCurrentResponse. The generation has to be read after restart() so that it names the new
    // task.
    const ResponseRun run {
        .sessionID = m_state->session->id,
        .assistantID = QUuid::createUuid(),
        .userMessageID = QUuid::createUuid(),
        .generation = m_responseTask.generation(),
        .question = modelText.value_or(visibleText),
    };
    // Recorded before the first publication, so that a cancelResponse called from a change
    // callback knows which assistant message to remove.
    m_activeResponse = ActiveResponse {run.sessionID, run.assistantID};
    // isBusy goes up first, which makes canSendCurrentInput refuse a second send while the
    // remaining steps publish. The user's message is appended before runResponse starts, since the
    // session snapshot taken there is expected to hold it.
    const bool started = runStepsWhile([this, &run] { return isCurrentResponse(run); },
        [this] { m_state.assign(&ChatViewState::isBusy, true); },
        [this] { m_state.assign(&ChatViewState::isResponding, true); },
        [this, &run] { m_state.assign(&ChatViewState::respondingMessageID, run.assistantID); },
        [this] { clearQuotaActionState(); }, [this] { m_state.assign(&ChatViewState::errorMessage, std::nullopt); },
        [this] { m_state.assign(&ChatViewState::noticeMessage, std::nullopt); },
        [this, &status] { m_state.assign(&ChatViewState::statusText, status); },
        [this, &run, &visibleText, &modelText] {
            m_state.editSession([&run, &visibleText, &modelText](ConversationSession& edited) {
                edited.messages.append(ConversationMessage {
                    run.userMessageID, ConversationRole::user, visibleText, modelText, std::nullopt});
            });
        });
    if (started)
        runResponse(shared_from_this(), run, m_responsesClient, stop);
}

// The parameters are taken by value, so the coroutine frame owns them after send has returned.
// Holding self also keeps the view model alive across every suspension.
QCoro::Task<void> ChatViewModel::runResponse(
    std::shared_ptr<ChatViewModel> self, ResponseRun run, ResponsesClient client, std::stop_token stop)
{
    // The handler only stores the exception, and failResponse runs after it. Failures of the wait
    // and of the stream thus take one path, which the co_return statements skip.
    std::exception_ptr failure;
    try {
        const ConversationSession session = co_await self->waitForModelReadySession(run.sessionID, stop);
        const auto current = [&self, &run] { return self->isCurrentResponse(run); };
        // The state may have changed while the coroutine was suspended, so the answer must prove
        // itself current before it touches the conversation.
        if (!current())
            co_return;
        // The placeholder is appended only after the wait, so no assistant message for this answer
        // exists while attachments are still being prepared.
        if (!runStepsWhile(
                current, [&self, &run] { self->m_state.appendAssistantPlaceholder(run.assistantID); },
                [&self, &run] { self->m_state.setAssistantActivity(QStringLiteral("Thinking"), run.assistantID); },
                [&self, &session] { self->m_state.assign(&ChatViewState::statusText, askingText(session.model)); }))
            co_return;

        // The callbacks given to the client hold the view model weakly, so keeping one of them
        // does not prolong its life.
        const std::weak_ptr<ChatViewModel> weakSelf = self;
        // The snapshot was taken after the question was appended, so the question has to come out
        // again: messages A, B, Q become A, B, and the text for Q travels separately as
        // run.question.
        ConversationSession history = historyBeforeQuestion(session, run.userMessageID);
        ResponsesClient::TextCallback onDelta = deltaHandler(weakSelf, run);
        ResponsesClient::TextCallback onActivity = activityHandler(weakSelf, run);
        std::function<void()> onRetry = retryHandler(weakSelf, run, session.model);
        const StreamedResponse response = co_await client.streamResponse(std::move(history), run.question,
            self->m_hostedWebSearchEnabled, std::move(onDelta), std::move(onActivity), std::move(onRetry), stop);
        // This call stands inside the try block, so an exception thrown while completing also ends
        // in failResponse.
        self->completeResponse(run, response);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    self->failResponse(run, failure);
}

// Polls the state until the session has no pending attachments, then returns a snapshot of it. The
// session is looked up afresh in each round because it can be replaced or removed during the
// sleep; a missing or different one ends the wait with an exception. Using this after a sleep
// relies on runResponse holding self.
QCoro::Task<ConversationSession> ChatViewModel::waitForModelReadySession(QUuid sessionID, std::stop_token stop)
{
    for (;;) {
        // Tested before the session is looked at, so a stopped wait ends as a cancellation even if
        // the attachments have become ready meanwhile.
        throwIfStopped(stop);
        if (!m_state->session)
            throw ResponsesClientError::missingOutput();
        if (m_state->session->id != sessionID)
            throw CancellationError();
        // An explicit copy: QCoro's return_value moves from a non-const lvalue.
        if (!m_state->session->hasPendingAttachments())
            co_return ConversationSession(*m_state->session);
        co_await sleepFor(attachmentReadinessInterval, stop);
    }
}

// Gives an owning pointer, so the view model cannot be destroyed while a callback works on it. A
// destroyed view model and an outdated answer both give null, and callers treat them alike.
std::shared_ptr<ChatViewModel> ChatViewModel::lockIfCurrent(
    const std::weak_ptr<ChatViewModel>& weakSelf, const ResponseRun& run)
{
    auto self = weakSelf.lock();
    return self && self->isCurrentResponse(run) ? self : nullptr;
}

// The activity of an event is handed over right before its delta, with no stop check between them:
// a change callback that ends the answer at the activity must silence the delta here.
ResponsesClient::TextCallback ChatViewModel::deltaHandler(std::weak_ptr<ChatViewModel> weakSelf, ResponseRun run)
{
    return [weakSelf = std::move(weakSelf), run = std::move(run)](const QString& delta) {
        const auto self = lockIfCurrent(weakSelf, run);
        if (!self)
            return;
        // The activity is cleared before the text is appended, because activities belong to
        // assistant messages that have no text yet.
        runStepsWhile([&self, &run] { return self->isCurrentResponse(run); },
            [&self, &run] { self->m_state.clearAssistantActivity(run.assistantID); },
            [&self, &run, &delta] {
                self->m_state.updateAssistantMessage(run.assistantID, AssistantEdit::append, delta);
            });
    };
}

ResponsesClient::TextCallback ChatViewModel::activityHandler(std::weak_ptr<ChatViewModel> weakSelf, ResponseRun run)
{
    return [weakSelf = std::move(weakSelf), run = std::move(run)](const QString& headline) {
        if (const auto self = lockIfCurrent(weakSelf, run))
            self->m_state.setAssistantActivity(headline, run.assistantID);
    };
}

// The client calls it only between a failed first attempt and the second, never after a stop; a
// stop, a newer answer and every reset raise the generation and stop the answer first.
std::function<void()> ChatViewModel::retryHandler(
    std::weak_ptr<ChatViewModel> weakSelf, ResponseRun run, TarnwickModel model)
{
    return [weakSelf = std::move(weakSelf), run = std::move(run), model] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        // The text of the failed attempt is emptied before the second one streams, as deltas are
        // appended: a partial "Hel" followed by a full "Hello" would otherwise read "HelHello".
        // The activity follows, once the message has no text again.
        runStepsWhile([&self, &run] { return self->isCurrentResponse(run); },
            [&self, &run] { self->m_state.updateAssistantMessage(run.assistantID, AssistantEdit::replace, QString()); },
            [&self, &run] { self->m_state.setAssistantActivity(QStringLiteral("Retrying"), run.assistantID); },
            [&self, model] { self->m_state.assign(&ChatViewState::statusText, retryingText(model)); });
    };
}

// The generation rules out a stopped or superseded answer, and the session id rules out a
// conversation that was exchanged under it. The session is tested before its id is read.
bool ChatViewModel::isCurrentResponse(const ResponseRun& run) const
{
    return m_responseTask.isCurrent(run.generation) && m_state->session && m_state->session->id == run.sessionID;
}

void ChatViewModel::completeResponse(const ResponseRun& run, const StreamedResponse& response)
{
    const auto current = [this, &run] { return isCurrentResponse(run); };
    if (!current())
        return;
    // The stream reader refuses an answer without text, so there is always text to show.
    if (runStepsWhile(
            current, [this, &run] { m_state.clearAssistantActivity(run.assistantID); },
            [this, &run, &response] {
                // The final text replaces the sum of the deltas, so the finished message equals
                // response.text even where the two differ.
                m_state.updateAssistantMessage(run.assistantID, AssistantEdit::replace, response.text);
            },
            [this, &response] {
                writeUsageLine(response);
                m_state.assign(&ChatViewState::statusText, QStringLiteral("Ready"));
            }))
        finishResponse(run);
}

// A stop raises the generation before it stops the task, so a failure that finds the answer
// current is never a cancellation.
void ChatViewModel::failResponse(const ResponseRun& run, const std::exception_ptr& failure)
{
    // The error is published before finishResponse lowers isBusy, so whoever reacts to the end of
    // the answer already finds its cause. If a step makes the answer outdated, finishResponse is
    // left out, since the state then belongs to whatever replaced it.
    const auto current = [this, &run] { return isCurrentResponse(run); };
    if (!current())
        return;
    // A partial answer is dropped.
    if (runStepsWhile(
            current, [this, &run] { m_state.clearAssistantActivity(run.assistantID); },
            [this, &run] { m_state.updateAssistantMessage(run.assistantID, AssistantEdit::remove); })
        && applyResponseError(run, failure))
        finishResponse(run);
}

// Shared end of a completed and a failed answer; a stopped one is tidied up by cancelResponse
// instead.
void ChatViewModel::finishResponse(const ResponseRun& run)
{
    // finish() must leave the generation as it is, because the steps below still ask
    // isCurrentResponse; with a raised generation isBusy would stay set.
    m_responseTask.finish();
    m_activeResponse.reset();
    // isBusy falls before onResponseFinished is called, so a callback that sends the next input is
    // not refused as busy.
    runStepsWhile([this, &run] { return isCurrentResponse(run); },
        [this] { m_state.assign(&ChatViewState::respondingMessageID, std::nullopt); },
        [this] { m_state.assign(&ChatViewState::isResponding, false); },
        [this] { m_state.assign(&ChatViewState::isBusy, false); }, [this] { runCallback(onResponseFinished); });
}

// Shows either the quota card or an error text and clears the other, so the two do not stand side
// by side. Returns false when the answer stopped being current on the way.
bool ChatViewModel::applyResponseError(const ResponseRun& run, const std::exception_ptr& failure)
{
    const auto current = [this, &run] { return isCurrentResponse(run); };
    if (const std::optional<QuotaExceededNotice> notice = quotaExceededNotice(failure))
        return runStepsWhile(
            current, [this] { m_state.assign(&ChatViewState::errorMessage, std::nullopt); },
            [this] { m_state.assign(&ChatViewState::noticeMessage, std::nullopt); },
            [this, &notice] { setQuotaExceededNotice(notice); },
            [this] { m_state.assign(&ChatViewState::statusText, QStringLiteral("Quota reached")); });
    return runStepsWhile(
        current, [this] { clearQuotaActionState(); },
        [this, &failure] { m_state.assign(&ChatViewState::errorMessage, errorDescription(failure)); },
        [this] { m_state.assign(&ChatViewState::statusText, QStringLiteral("Error")); });
}

void ChatViewModel::writeUsageLine(const StreamedResponse& response)
{
    // Without an input count no line is written, while a missing cached count is written as 0:
    // 1200 input tokens alone give "input_tokens=1200 cached_tokens=0".
    if (!response.inputTokens)
        return;
    *m_standardOutput << "[tarnwick] response usage input_tokens=" << *response.inputTokens
                      << " cached_tokens=" << response.cachedInputTokens.value_or(0) << '\n'
                      << std::flush;
}

// Stops the running answer and resets the state that describes it. Without a statusText the old
// status stays, which suits send, as it publishes its own right after.
void ChatViewModel::cancelResponse(const std::optional<QString>& statusText)
{
    // cancel() raises the generation, so it has to come before the generation is read; the other
    // way round the steps below would take their own cancel for a newer one.
    m_responseTask.cancel();
    // A reset that a change callback starts meanwhile cancels again and wins.
    const qint64 generation = m_responseTask.generation();
    runStepsWhile([this, generation] { return m_responseTask.isCurrent(generation); },
        [this] {
            // The removal reads m_activeResponse, so the reset has to follow it.
            removeActiveResponsePlaceholder();
            m_activeResponse.reset();
        },
        [this] { m_state.assign(&ChatViewState::respondingMessageID, std::nullopt); },
        [this] { m_state.assign(&ChatViewState::isResponding, false); },
        [this] { m_state.assign(&ChatViewState::isBusy, false); },
        [this] { m_state.assign(&ChatViewState::assistantActivities, QHash<QUuid, AssistantActivity>()); },
        [this, &statusText] {
            if (statusText)
                m_state.assign(&ChatViewState::statusText, *statusText);
        });
}

void ChatViewModel::removeActiveResponsePlaceholder()
{
    // The session may have been exchanged since the answer began, and the recorded message id
    // belongs only to the session it was created in.
    if (m_activeResponse && m_state->session && m_state->session->id == m_activeResponse->sessionID)
        m_state.removeEmptyAssistantMessage(m_activeResponse->assistantID);
}

} // namespace tarnwick
