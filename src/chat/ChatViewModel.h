#pragma once

#include "backend/ResponsesClient.h"
#include "chat/AttachmentImportService.h"
#include "chat/ChatViewAction.h"
#include "chat/ChatViewState.h"
#include "chat/QuotaExceededNotice.h"
#include "chat/ScreenshotCapturing.h"
#include "model/AppConfig.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <exception>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stop_token>

class QMimeData;

namespace tarnwick {

class TarnwickAccountServicing;
class TarnwickSettingsStore;

// The view model of one conversation surface. Everything a surface shows is in state(), which the
// view model changes one field at a time, calling onChange after every assignment. Lives on the
// GUI thread and is held by std::shared_ptr: the response and capture tasks keep it alive while
// they run; the quota task and every callback it hands out hold it weakly.
class ChatViewModel final : public std::enable_shared_from_this<ChatViewModel> {
    struct ConstructionToken {
        explicit ConstructionToken() = default;
    };

public:
    using OpenURL = std::function<bool(const QUrl& url)>;

    // Collaborators. The settings store and the account service are process-wide and must outlive
    // every view model; the rest are seams tests replace.
    struct Services {
        TarnwickSettingsStore& settingsStore;
        TarnwickAccountServicing& accountService;
        // None: the capture service over the store's screenshot folder.
        std::shared_ptr<ScreenshotCapturing> screenshotService = nullptr;
        AttachmentImportService attachmentImportService = AttachmentImportService();
        // Opens a sign-in or checkout page; true when it was opened.
        OpenURL openURL = &openURLInBrowser;
        // Loaded afresh at every send; the responses client asks the shared auth store for its token.
        std::function<AppConfig()> loadConfig = [] { return AppConfig::load(); };
        // Where the usage line of a completed answer goes.
        std::ostream* standardOutput = defaultStandardOutput();
    };

    static std::shared_ptr<ChatViewModel> create(AppConfig config, Services services);
    ChatViewModel(ConstructionToken, AppConfig config, Services services);
    ~ChatViewModel();
    ChatViewModel(const ChatViewModel&) = delete;
    ChatViewModel& operator=(const ChatViewModel&) = delete;

    // Called after every write to a field of state(), synchronously. It may call back into the
    // view model, say to stop the answer or to close or replace the conversation: no operation
    // keeps a reference into the state across a publication, and a running answer or quota action
    // that was stopped meanwhile writes nothing more. It must not release the view model's last
    // owner.
    std::function<void()> onChange;
    // Once per successful capture, with the session that now holds the screenshot.
    std::function<void(const ConversationSession& session)> onCaptureCompleted;
    // Once per capture that failed other than by a cancellation.
    std::function<void()> onCaptureFailed;

    const ChatViewState& state() const noexcept { return m_state; }
    // The store's settings, read afresh at every call.
    TarnwickSettings currentSettings() const;

    void perform(const ChatViewAction& action);
    void setInputText(const QString& text);
    void setSessionModel(TarnwickModel model);
    // Only for a view model just made: neither cancels nor waits for anything.
    void loadPreviewSession();

    bool canSendCurrentInput() const;
    void sendCurrentInput();

    void showQuickActionPicker(const QString& query);
    void hideQuickActionPicker();
    // True when the highlight moved (the key was used).
    bool moveHighlightedQuickActionSelection(qint64 delta);
    std::optional<QuickAction> selectHighlightedQuickAction();
    void setSelectedQuickAction(const std::optional<QuickAction>& action);

    void startInteractiveScreenshot(bool appendToCurrentSession);
    // True when the pasteboard held files or an image.
    bool importAttachments(const QMimeData& pasteboard);
    void removeAttachment(const QUuid& id);

    void startQuotaAction();

    static bool openURLInBrowser(const QUrl& url);
    static std::ostream* defaultStandardOutput();

private:
    // The session and the assistant message the running response writes into.
    struct ActiveResponse {
        QUuid sessionID;
        QUuid assistantID;
    };
    // What one response task works on; `generation` is the response generation it began in.
    struct ResponseRun {
        QUuid sessionID;
        QUuid assistantID;
        QUuid userMessageID;
        qint64 generation = 0;
        QString question;
    };
    enum class AssistantEdit { append, replace, remove };

    // Assigns one field of the state and announces it.
    template <typename Field, typename Value> void assign(Field ChatViewState::*field, Value&& value)
    {
        m_state.*field = std::forward<Value>(value);
        publish();
    }
    void publish();
    // Edits the session and assigns it back once; does nothing without a session. Moved out rather
    // than copied: nobody can look at the state until it is assigned back, and a growing answer is
    // then appended to in place instead of copied at every delta.
    template <typename Edit> void editSession(Edit edit)
    {
        if (!m_state.session)
            return;
        ConversationSession session = std::move(*m_state.session);
        edit(session);
        assign(&ChatViewState::session, std::optional<ConversationSession>(std::move(session)));
    }
    void observeSettings();

    ResponsesClient makeResponsesClient() const;
    void reloadConfig();
    void resetConversationState(std::optional<ConversationSession> session);
    ConversationSession newSession() const;

    void send(const QString& visibleText, const std::optional<QString>& modelText);
    void cancelResponse(const std::optional<QString>& statusText);
    bool isCurrentResponse(qint64 generation, const QUuid& sessionID) const;
    static QCoro::Task<void> runResponse(
        std::shared_ptr<ChatViewModel> self, ResponseRun run, ResponsesClient client, std::stop_token stop);
    QCoro::Task<ConversationSession> waitForModelReadySession(QUuid sessionID, std::stop_token stop);
    static ResponsesClient::TextCallback deltaHandler(std::weak_ptr<ChatViewModel> self, ResponseRun run);
    static ResponsesClient::TextCallback activityHandler(std::weak_ptr<ChatViewModel> self, ResponseRun run);
    static std::function<void()> retryHandler(std::weak_ptr<ChatViewModel> self, ResponseRun run, TarnwickModel model);
    void completeResponse(const ResponseRun& run, const StreamedResponse& response);
    void failResponse(const ResponseRun& run, const std::exception_ptr& failure);
    void finishResponse(const ResponseRun& run);
    void applyResponseError(const std::exception_ptr& failure);
    void writeUsageLine(const StreamedResponse& response);

    void appendAssistantPlaceholder(const QUuid& assistantID);
    void setAssistantActivity(const QString& headline, const QUuid& assistantID);
    void clearAssistantActivity(const QUuid& assistantID);
    void removeEmptyAssistantMessage(const QUuid& assistantID);
    void updateAssistantMessage(const QUuid& assistantID, AssistantEdit edit, const QString& text = {});
    void removeActiveResponsePlaceholder();

    void clearQuickActionState();
    void clampHighlightedQuickActionIndex();

    void cancelCapture();
    static QCoro::Task<void> runCaptureFlow(
        std::shared_ptr<ChatViewModel> self, bool appendToCurrentSession, qint64 generation, std::stop_token stop);
    void completeCapture(const CapturedScreenshot& screenshot, bool appendToCurrentSession);
    void failCapture(const std::exception_ptr& failure);

    void setQuotaExceededNotice(const std::optional<QuotaExceededNotice>& notice);
    void clearQuotaActionState();
    static QCoro::Task<void> runQuotaAction(
        std::weak_ptr<ChatViewModel> self, QuotaExceededAction action, qint64 generation, std::stop_token stop);
    static QCoro::Task<QString> openQuotaActionFlow(std::weak_ptr<ChatViewModel> self, std::stop_token stop);
    bool isCurrentQuotaAction(qint64 generation, const std::stop_token& stop) const;

    ChatViewState m_state;
    AppConfig m_config;
    TarnwickSettingsStore& m_settingsStore;
    TarnwickAccountServicing& m_accountService;
    std::shared_ptr<ScreenshotCapturing> m_screenshotService;
    AttachmentImportService m_attachmentImportService;
    OpenURL m_openURL;
    std::function<AppConfig()> m_loadConfig;
    std::ostream* m_standardOutput;
    ResponsesClient m_responsesClient;
    const bool m_hostedWebSearchEnabled = true;

    // One running task of each kind, stopped through its source.
    std::optional<std::stop_source> m_captureTask;
    std::optional<std::stop_source> m_responseTask;
    std::optional<std::stop_source> m_quotaActionTask;
    // Raised whenever the running task of that kind is cancelled or replaced, so a late result of an
    // older task is dropped.
    qint64 m_captureGeneration = 0;
    qint64 m_responseGeneration = 0;
    qint64 m_quotaActionGeneration = 0;
    std::optional<ActiveResponse> m_activeResponse;
    // Owns the settings-change connection; destroyed with the view model.
    std::unique_ptr<QObject> m_settingsObserver;
};

} // namespace tarnwick
