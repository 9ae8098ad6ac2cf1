// Screenshots, dropped or pasted attachments, and their removal.

#include "chat/ChatViewModel.h"

#include "chat/ErrorDescription.h"
#include "chat/ScreenshotCaptureError.h"
#include "support/CancellationError.h"
#include "support/RunCallback.h"

#include <QFile>

namespace tarnwick {

namespace {

// The user dismissed the selection, or the capture was abandoned: both end quietly.
bool isQuietCaptureEnd(const std::exception_ptr& failure)
{
    // Checked first, because a cancellation may arrive as its own error type and not as a
    // ScreenshotCaptureError.
    if (isCancellationError(failure))
        return true;
    try {
        // The type of a stored exception can only be examined by throwing it again. The pointer
        // must not be null; failCapture() passes on one taken from a catch block.
        std::rethrow_exception(failure);
    } catch (const ScreenshotCaptureError& error) {
        return error.kind() == ScreenshotCaptureError::Kind::cancelled;
    } catch (...) {
        return false;
    }
}

// Each attachment appears in the conversation as a user message with empty text that points to it
// by id. removeAttachment() relies on that id to take the message away together with its
// attachment.
ConversationMessage attachmentMessage(const QUuid& attachmentID)
{
    return ConversationMessage {QUuid::createUuid(), ConversationRole::user, QString(), std::nullopt, attachmentID};
}

} // namespace

void ChatViewModel::startInteractiveScreenshot(bool appendToCurrentSession)
{
    // A capture already running is abandoned. The new one exists before the first publication, so
    // that a change callback can cancel it like any other.
    const std::stop_token stop = m_captureTask.restart();
    // Read before cancelResponse(), which can publish. If a callback then starts another capture,
    // that one has a newer generation, and the check below keeps this one from starting at all.
    const qint64 generation = m_captureTask.generation();
    // A capture stops an answer still streaming; its partial text stays.
    cancelResponse(std::nullopt);
    if (m_captureTask.isCurrent(generation))
        runCaptureFlow(shared_from_this(), appendToCurrentSession, generation, stop);
}

// The parameters are taken by value because they live in the coroutine's frame. References could
// dangle once the caller returns at the first suspension, and the shared pointer is what keeps the
// view model alive until the capture ends.
QCoro::Task<void> ChatViewModel::runCaptureFlow(
    std::shared_ptr<ChatViewModel> self, bool appendToCurrentSession, qint64 generation, std::stop_token stop)
{
    // A false result means a callback ended this capture during the preparation, so the region
    // selection is never shown.
    if (!runStepsWhile([&self, generation] { return self->m_captureTask.isCurrent(generation); },
            [&self] { self->m_state.assign(&ChatViewState::isBusy, true); }, [&self] { self->clearQuotaActionState(); },
            [&self] { self->m_state.assign(&ChatViewState::errorMessage, std::nullopt); },
            [&self] { self->m_state.assign(&ChatViewState::noticeMessage, std::nullopt); },
            [&self] {
                self->m_state.assign(&ChatViewState::statusText, QStringLiteral("Select a screenshot region..."));
            }))
        co_return;

    const std::shared_ptr<ScreenshotCapturing> service = self->m_screenshotService;
    std::exception_ptr failure;
    try {
        const CapturedScreenshot screenshot = co_await service->captureInteractive(stop);
        // The user may have closed the conversation or begun another capture during the wait, so
        // the generation is tested again before anything is written. completeCapture() runs inside
        // the try block, so an exception leaving it is treated like a failed capture.
        if (self->m_captureTask.isCurrent(generation))
            self->completeCapture(screenshot, appendToCurrentSession, generation);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A capture superseded by a newer one or by a reset writes nothing afterwards.
    if (self->m_captureTask.isCurrent(generation))
        self->failCapture(failure, generation);
}

// Expects a generation that is still current; runCaptureFlow() tests it just before the call, with
// no suspension in between.
void ChatViewModel::completeCapture(
    const CapturedScreenshot& screenshot, bool appendToCurrentSession, qint64 generation)
{
    // The slot is released before any publication. The steps below still test this generation, so
    // a capture started from a callback makes them stop.
    m_captureTask.finish();
    const ConversationAttachment attachment {
        .id = QUuid::createUuid(),
        .kind = ConversationAttachment::Kind::image,
        .filename = screenshot.fileURL.fileName(),
        .mimeType = QStringLiteral("image/png"),
        .byteCount = ConversationAttachment::byteCountForLocalFileURL(screenshot.fileURL),
        .localFileURL = screenshot.fileURL,
        .thumbnail = screenshot.image,
        // The screenshot stays in the user's folder; nothing in the app deletes it.
        .isManagedLocalCopy = false,
    };
    const ConversationMessage message = attachmentMessage(attachment.id);
    // Appending needs both the request and an open conversation; asked to append with none open,
    // the capture starts a new one. The work is done on a local copy, so the attachment and its
    // message become visible in one assignment.
    ConversationSession session = appendToCurrentSession && m_state->session
        ? *m_state->session
        : ConversationSession {QUuid::createUuid(), {}, currentSettings().defaultModel, {}, {}};
    session.anchorPoint = screenshot.anchorPoint;
    session.attachments.append(attachment);
    // The completion callback later receives this local session and not a reference into the
    // state, so it stays valid even if the callback closes or replaces the conversation.
    session.messages.append(message);

    // The callbacks may start another capture or close or replace the conversation at every step.
    runStepsWhile([this, generation] { return m_captureTask.isCurrent(generation); },
        [this, &session] { m_state.assign(&ChatViewState::session, std::optional<ConversationSession>(session)); },
        [this, &session] { runCallback(onCaptureCompleted, session); },
        [this] { m_state.assign(&ChatViewState::isBusy, false); },
        [this, &screenshot] {
            // A warning accompanies a capture that succeeded: the screenshot is already in the
            // session, and only the message is added.
            if (screenshot.warning)
                m_state.assign(&ChatViewState::errorMessage, screenshot.warning);
        },
        [this, &screenshot] {
            if (screenshot.notice)
                m_state.assign(&ChatViewState::noticeMessage, screenshot.notice);
        },
        [this] { m_state.assign(&ChatViewState::statusText, QStringLiteral("Ready")); });
}

void ChatViewModel::failCapture(const std::exception_ptr& failure, qint64 generation)
{
    m_captureTask.finish();
    const auto current = [this, generation] { return m_captureTask.isCurrent(generation); };
    // Both branches yield true only if their steps ran to the end with this capture still current.
    // A quiet end just restores the status and leaves the error message alone, while a real
    // failure clears the quota card, shows the error and reports it.
    const bool ended = isQuietCaptureEnd(failure)
        ? runStepsWhile(
            current, [this] { m_state.assign(&ChatViewState::statusText, QStringLiteral("Ready")); },
            [this] { runCallback(onCaptureCancelled); })
        : runStepsWhile(
            current, [this] { clearQuotaActionState(); },
            [this, &failure] { m_state.assign(&ChatViewState::errorMessage, errorDescription(failure)); },
            [this] { m_state.assign(&ChatViewState::statusText, QStringLiteral("Error")); },
            [this] { runCallback(onCaptureFailed); });
    // After a newer capture has taken over, the busy flag belongs to that one, and clearing it
    // here would show the surface as idle while a selection is open.
    if (ended)
        m_state.assign(&ChatViewState::isBusy, false);
}

void ChatViewModel::showError(const QString& message)
{
    // The generation is only read, not raised: showing an error does not replace the conversation,
    // so other operations under way may continue.
    const qint64 conversation = m_conversationGeneration;
    runStepsWhile([this, conversation] { return isConversationCurrent(conversation); },
        [this, &message] { m_state.assign(&ChatViewState::errorMessage, std::optional<QString>(message)); },
        [this] { m_state.assign(&ChatViewState::statusText, QStringLiteral("Error")); });
}

bool ChatViewModel::importAttachments(const QMimeData& pasteboard)
{
    // A new conversation is stored only when something was added to it.
    ConversationSession session = m_state->session ? *m_state->session : newSession();
    // The session id is settled before the import, even for a conversation not yet stored, because
    // the managed copies are later removed by that same id. The byte count tells the service how
    // much the conversation already retains.
    const AttachmentImportResult result
        = m_attachmentImportService.importAttachments(pasteboard, session.id, session.retainedInputFileByteCount());
    // Nothing usable was on the pasteboard, so the state is untouched and the caller can treat the
    // paste in another way.
    if (!result.handled)
        return false;
    const qint64 conversation = m_conversationGeneration;
    runStepsWhile([this, conversation] { return isConversationCurrent(conversation); },
        [this, &result, &session] {
            // When every item was rejected, the session is not assigned, so a failed import does
            // not open an empty conversation.
            if (result.attachments.isEmpty())
                return;
            session.attachments.append(result.attachments);
            // One message is added per attachment. An import that yields two attachments and one
            // error adds two messages, sets the status to Ready and then shows the error.
            for (const ConversationAttachment& attachment : result.attachments)
                session.messages.append(attachmentMessage(attachment.id));
            m_state.assign(&ChatViewState::session, std::optional<ConversationSession>(std::move(session)));
        },
        [this, &result] {
            if (!result.attachments.isEmpty())
                m_state.assign(&ChatViewState::statusText, QStringLiteral("Ready"));
        },
        [this] { clearQuotaActionState(); },
        [this, &result] {
            // Several errors are joined one per line; with none, a message left from an earlier
            // operation is cleared.
            m_state.assign(&ChatViewState::errorMessage,
                result.errorMessages.isEmpty() ? std::nullopt
                                               : std::optional<QString>(result.errorMessages.join(QLatin1Char('\n'))));
        });
    // True means the pasteboard was recognised, not that something was added: an import with
    // errors only also ends here.
    return true;
}

void ChatViewModel::removeAttachment(const QUuid& id)
{
    if (!m_state->session)
        return;
    // This reference and the iterator found from it point into the state and must not be used once
    // the session is edited.
    const QList<ConversationAttachment>& attachments = m_state->session->attachments;
    const auto found = std::find_if(attachments.cbegin(), attachments.cend(),
        [&id](const ConversationAttachment& attachment) { return attachment.id == id; });
    // An unknown id, such as that of an attachment already removed, changes nothing and publishes
    // nothing.
    if (found == attachments.cend())
        return;
    // Copied because the edit below destroys the element, while its file details are still needed
    // afterwards.
    const ConversationAttachment removed = *found;
    const qint64 conversation = m_conversationGeneration;
    runStepsWhile([this, conversation] { return isConversationCurrent(conversation); },
        [this, &id, &removed] {
            // The attachment and its message go in the same edit, so no message is left pointing
            // to a missing attachment. The file is deleted after that but within the same step, so
            // a callback that closes the conversation cannot cause the deletion to be skipped.
            m_state.editSession([&id](ConversationSession& session) {
                session.attachments.removeIf(
                    [&id](const ConversationAttachment& attachment) { return attachment.id == id; });
                session.messages.removeIf(
                    [&id](const ConversationMessage& message) { return message.attachmentID == id; });
            });
            // Only copies the app made are deleted; a screenshot stays where the user keeps them.
            if (removed.isManagedLocalCopy && removed.localFileURL)
                QFile::remove(removed.localFileURL->toLocalFile());
        },
        [this] { clearQuotaActionState(); }, [this] { m_state.assign(&ChatViewState::errorMessage, std::nullopt); },
        [this] { m_state.assign(&ChatViewState::noticeMessage, std::nullopt); },
        [this] { m_state.assign(&ChatViewState::statusText, QStringLiteral("Ready")); });
}

} // namespace tarnwick
