#pragma once

#include "backend/ResponsesClient.h"
#include "chat/AttachmentImportService.h"
#include "chat/ChatViewAction.h"
#include "chat/ChatViewState.h"
#include "chat/PublishedChatState.h"
#include "chat/QuotaExceededNotice.h"
#include "chat/ScreenshotCapturing.h"
#include "model/AppConfig.h"
#include "support/TaskSlot.h"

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
        // Loaded afresh at every send.
        std::function<AppConfig()> loadConfig = [] { return AppConfig::load(); };
        // The bearer token of every answer's request: the shared auth store's.
        ResponsesClient::AccessTokenProvider accessTokenProvider = ResponsesClient::defaultAccessTokenProvider();
        // A new token when the backend refused one: the shared auth store's renewal.
        ResponsesClient::AccessTokenRenewer accessTokenRenewer = ResponsesClient::defaultAccessTokenRenewer();
        // Where the usage line of a completed answer goes.
        std::ostream* standardOutput = defaultStandardOutput();
    };

    static std::shared_ptr<ChatViewModel> create(AppConfig config, Services services);
    ChatViewModel(ConstructionToken, AppConfig config, Services services);
    ChatViewModel(const ChatViewModel&) = delete;
    ChatViewModel& operator=(const ChatViewModel&) = delete;
    ~ChatViewModel();

    // Called after every write to a field of state(), synchronously. It may call back into the
    // view model, say to stop the answer or to close or replace the conversation: no operation
    // keeps a reference into the state across a publication, and an operation or task whose
    // answer, capture, quota action or conversation was ended meanwhile writes nothing more. It
    // must not release the view model's last owner.
    std::function<void()> onChange;
    // Once per successful capture, with the session that now holds the screenshot.
    std::function<void(const ConversationSession& session)> onCaptureCompleted;
    // Once per capture that failed other than by a cancellation.
    std::function<void()> onCaptureFailed;
    // Once per answer that ended by itself, completed or failed, after the state shows it.
    std::function<void()> onResponseFinished;

    const ChatViewState& state() const noexcept { return m_state.value(); }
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
    // Shows an error that arose outside the conversation, such as a capture meant to replace it.
    void showError(const QString& message);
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
    using AssistantEdit = PublishedChatState::AssistantEdit;

    void publish();
    void observeSettings();

    ResponsesClient makeResponsesClient() const;
    void reloadConfig();
    void resetConversationState(std::optional<ConversationSession> session);
    // Whether the conversation is still the one of `generation`: not closed or replaced since.
    bool isConversationCurrent(qint64 generation) const { return m_conversationGeneration == generation; }
    ConversationSession newSession() const;

    void send(const QString& visibleText, const std::optional<QString>& modelText);
    void cancelResponse(const std::optional<QString>& statusText);
    bool isCurrentResponse(const ResponseRun& run) const;
    static QCoro::Task<void> runResponse(
        std::shared_ptr<ChatViewModel> self, ResponseRun run, ResponsesClient client, std::stop_token stop);
    QCoro::Task<ConversationSession> waitForModelReadySession(QUuid sessionID, std::stop_token stop);
    // The view model while `run` is its current answer; the streaming callbacks hold it weakly.
    static std::shared_ptr<ChatViewModel> lockIfCurrent(
        const std::weak_ptr<ChatViewModel>& weakSelf, const ResponseRun& run);
    static ResponsesClient::TextCallback deltaHandler(std::weak_ptr<ChatViewModel> self, ResponseRun run);
    static ResponsesClient::TextCallback activityHandler(std::weak_ptr<ChatViewModel> self, ResponseRun run);
    static std::function<void()> retryHandler(std::weak_ptr<ChatViewModel> self, ResponseRun run, TarnwickModel model);
    void completeResponse(const ResponseRun& run, const StreamedResponse& response);
    void failResponse(const ResponseRun& run, const std::exception_ptr& failure);
    void finishResponse(const ResponseRun& run);
    // False when a change callback ended the answer while the error was shown.
    bool applyResponseError(const ResponseRun& run, const std::exception_ptr& failure);
    void writeUsageLine(const StreamedResponse& response);
    void removeActiveResponsePlaceholder();

    void clearQuickActionState();
    void clampHighlightedQuickActionIndex();

    static QCoro::Task<void> runCaptureFlow(
        std::shared_ptr<ChatViewModel> self, bool appendToCurrentSession, qint64 generation, std::stop_token stop);
    void completeCapture(const CapturedScreenshot& screenshot, bool appendToCurrentSession, qint64 generation);
    void failCapture(const std::exception_ptr& failure, qint64 generation);

    void setQuotaExceededNotice(const std::optional<QuotaExceededNotice>& notice);
    void clearQuotaActionState();
    static QCoro::Task<void> runQuotaAction(
        std::weak_ptr<ChatViewModel> self, QuotaExceededAction action, qint64 generation, std::stop_token stop);
    static QCoro::Task<QString> openQuotaActionFlow(std::weak_ptr<ChatViewModel> self, std::stop_token stop);

    PublishedChatState m_state;
    AppConfig m_config;
    TarnwickSettingsStore& m_settingsStore;
    TarnwickAccountServicing& m_accountService;
    std::shared_ptr<ScreenshotCapturing> m_screenshotService;
    AttachmentImportService m_attachmentImportService;
    OpenURL m_openURL;
    std::function<AppConfig()> m_loadConfig;
    ResponsesClient::AccessTokenProvider m_accessTokenProvider;
    ResponsesClient::AccessTokenRenewer m_accessTokenRenewer;
    std::ostream* m_standardOutput;
    ResponsesClient m_responsesClient;
    const bool m_hostedWebSearchEnabled = true;

    // One running task of each kind; the quota task is stopped when the view model goes (the
    // others hold it, so they have ended by then).
    TaskSlot m_captureTask;
    TaskSlot m_responseTask;
    TaskSlot m_quotaActionTask;
    // Raised whenever the conversation is closed or replaced (new chat, preview), so an operation
    // under way when a change callback does that writes nothing more.
    qint64 m_conversationGeneration = 0;
    std::optional<ActiveResponse> m_activeResponse;
    // The conversation shown at the last publication; null for none.
    QUuid m_publishedSessionID;
    // Owns the settings-change connection; destroyed with the view model.
    std::unique_ptr<QObject> m_settingsObserver;
};

} // namespace tarnwick
