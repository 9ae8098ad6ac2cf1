// Screenshots, dropped or pasted attachments, and their removal.

#include "chat/ChatViewModel.h"

#include "chat/ErrorDescription.h"
#include "chat/ScreenshotCaptureError.h"
#include "support/CancellationError.h"

#include <QFile>

namespace tarnwick {

namespace {

// The user dismissed the selection, or the capture was abandoned: both end quietly.
bool isQuietCaptureEnd(const std::exception_ptr& failure)
{
    if (isCancellationError(failure))
        return true;
    try {
        std::rethrow_exception(failure);
    } catch (const ScreenshotCaptureError& error) {
        return error.kind() == ScreenshotCaptureError::Kind::cancelled;
    } catch (...) {
        return false;
    }
}

ConversationMessage attachmentMessage(const QUuid& attachmentID)
{
    return ConversationMessage {QUuid::createUuid(), ConversationRole::user, QString(), std::nullopt, attachmentID};
}

} // namespace

void ChatViewModel::startInteractiveScreenshot(bool appendToCurrentSession)
{
    cancelCapture();
    // A capture stops an answer still streaming; its partial text stays.
    cancelResponse(std::nullopt);
    m_captureTask.emplace();
    runCaptureFlow(shared_from_this(), appendToCurrentSession, m_captureGeneration, m_captureTask->get_token());
}

void ChatViewModel::cancelCapture()
{
    // A capture superseded by a newer one or by a reset writes nothing afterwards.
    ++m_captureGeneration;
    if (m_captureTask) {
        m_captureTask->request_stop();
        m_captureTask.reset();
    }
}

QCoro::Task<void> ChatViewModel::runCaptureFlow(
    std::shared_ptr<ChatViewModel> self, bool appendToCurrentSession, qint64 generation, std::stop_token stop)
{
    self->assign(&ChatViewState::isBusy, true);
    self->clearQuotaActionState();
    self->assign(&ChatViewState::errorMessage, std::nullopt);
    self->assign(&ChatViewState::statusText, QStringLiteral("Select a screenshot region..."));

    const std::shared_ptr<ScreenshotCapturing> service = self->m_screenshotService;
    std::exception_ptr failure;
    try {
        const CapturedScreenshot screenshot = co_await service->captureInteractive(stop);
        if (self->m_captureGeneration == generation)
            self->completeCapture(screenshot, appendToCurrentSession);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self->m_captureGeneration == generation)
        self->failCapture(failure);
}

void ChatViewModel::completeCapture(const CapturedScreenshot& screenshot, bool appendToCurrentSession)
{
    const qint64 generation = m_captureGeneration;
    m_captureTask.reset();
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
    if (appendToCurrentSession && m_state.session) {
        editSession([&screenshot, &attachment, &message](ConversationSession& session) {
            session.anchorPoint = screenshot.anchorPoint;
            session.attachments.append(attachment);
            session.messages.append(message);
        });
    } else {
        assign(&ChatViewState::session,
            std::optional<ConversationSession>(ConversationSession {
                QUuid::createUuid(), screenshot.anchorPoint, currentSettings().defaultModel, {attachment}, {message}}));
    }
    if (const auto callback = onCaptureCompleted) {
        const ConversationSession session = *m_state.session;
        callback(session);
        // The callback may have started another capture or reset the conversation.
        if (m_captureGeneration != generation)
            return;
    }
    assign(&ChatViewState::isBusy, false);
    if (screenshot.warning)
        assign(&ChatViewState::errorMessage, screenshot.warning);
    assign(&ChatViewState::statusText, QStringLiteral("Ready"));
}

void ChatViewModel::failCapture(const std::exception_ptr& failure)
{
    const qint64 generation = m_captureGeneration;
    m_captureTask.reset();
    if (isQuietCaptureEnd(failure)) {
        assign(&ChatViewState::statusText, QStringLiteral("Ready"));
    } else {
        clearQuotaActionState();
        assign(&ChatViewState::errorMessage, errorDescription(failure));
        assign(&ChatViewState::statusText, QStringLiteral("Error"));
        if (const auto callback = onCaptureFailed) {
            callback();
            if (m_captureGeneration != generation)
                return;
        }
    }
    assign(&ChatViewState::isBusy, false);
}

bool ChatViewModel::importAttachments(const QMimeData& pasteboard)
{
    // A new conversation is stored only when something was added to it.
    ConversationSession session = m_state.session ? *m_state.session : newSession();
    const AttachmentImportResult result
        = m_attachmentImportService.importAttachments(pasteboard, session.id, session.retainedInputFileByteCount());
    if (!result.handled)
        return false;
    if (!result.attachments.isEmpty()) {
        session.attachments.append(result.attachments);
        for (const ConversationAttachment& attachment : result.attachments)
            session.messages.append(attachmentMessage(attachment.id));
        assign(&ChatViewState::session, std::optional<ConversationSession>(std::move(session)));
        assign(&ChatViewState::statusText, QStringLiteral("Ready"));
    }
    clearQuotaActionState();
    assign(&ChatViewState::errorMessage,
        result.errorMessages.isEmpty() ? std::nullopt
                                       : std::optional<QString>(result.errorMessages.join(QLatin1Char('\n'))));
    return true;
}

void ChatViewModel::removeAttachment(const QUuid& id)
{
    if (!m_state.session)
        return;
    const QList<ConversationAttachment>& attachments = m_state.session->attachments;
    const auto found = std::find_if(attachments.cbegin(), attachments.cend(),
        [&id](const ConversationAttachment& attachment) { return attachment.id == id; });
    if (found == attachments.cend())
        return;
    const ConversationAttachment removed = *found;
    editSession([&id](ConversationSession& session) {
        session.attachments.removeIf([&id](const ConversationAttachment& attachment) { return attachment.id == id; });
        session.messages.removeIf([&id](const ConversationMessage& message) { return message.attachmentID == id; });
    });
    // Only copies the app made are deleted; a screenshot stays where the user keeps them.
    if (removed.isManagedLocalCopy && removed.localFileURL)
        QFile::remove(removed.localFileURL->toLocalFile());
    clearQuotaActionState();
    assign(&ChatViewState::errorMessage, std::nullopt);
    assign(&ChatViewState::statusText, QStringLiteral("Ready"));
}

} // namespace tarnwick
