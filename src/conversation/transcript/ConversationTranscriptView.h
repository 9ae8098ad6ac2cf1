#pragma once

#include "chat/ChatViewState.h"
#include "conversation/chrome/ConversationChrome.h"
#include "conversation/transcript/TranscriptRenderKey.h"
#include "markdown/rendering/MarkdownServices.h"
#include "platform/desktop/FileOpening.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace tarnwick {

class AssistantMessageContentView;
class MessageTextView;

// The scrolling list of one conversation's messages above the composer. Rows are built from the
// view model's state in order (messages, then at most one quota card or error row); while the
// messages, the attachments shown, the error, the notice and the quota status stay the same, each
// render only refreshes the texts of the existing rows in place, which is how a streaming answer
// grows without any other row being touched. Otherwise the rows of the leading messages that are
// still the same, in the same places, are refreshed in place and every later row is made anew, so
// that sending a question costs the same in a long conversation as in a short one. Every answer but
// the one the view model is responding with is complete.
//
// The list follows the bottom unless the user scrolled up (by wheel, keys or dragging; moves the
// list makes itself never count); it follows again when the user comes back to within 2 pixels of
// the bottom or a message is added or removed. No scroll bars show and nothing moves sideways.
class ConversationTranscriptView final : public QScrollArea {
    Q_OBJECT

public:
    // The top inset of the rows: clear of the overlay's controls bar, or a small margin.
    static constexpr int overlayTopInset = ConversationChrome::overlayControlsHeight;
    static constexpr int messageListInset = 8;
    static constexpr int mainWindowTopInset = messageListInset;
    // Small enough that a tall composer in the smallest window is never cut: the list gives way.
    static constexpr int minimumListHeight = 120;
    static constexpr int bottomAutoScrollThreshold = 2;

    // The collaborators of the rows; each left empty takes the desktop's.
    struct Services {
        // The answers' Markdown services; none: the application's shared ones.
        std::optional<MarkdownServices> markdown;
        // Opens attachments and shows them in their folder; none: the desktop's file opener.
        std::shared_ptr<FileOpening> files;
        // Whether the activity dots stay still; none: the desktop's reduced-motion setting.
        std::function<bool()> reducesMotion;
    };

    explicit ConversationTranscriptView(int topInset, Services services = {}, QWidget* parent = nullptr);
    ~ConversationTranscriptView() override;

    // The quota card's button. Called with nothing of the transcript touched afterwards.
    std::function<void()> onStartQuotaAction;
    // "Remove from Conversation" of an attachment row, with the attachment's id.
    std::function<void(const QUuid& attachmentID)> onRemoveAttachment;

    // Brings the rows and the scroll position up to date with `state`; `chatFontSize` is the chat
    // font size of the current settings, in pixels.
    void rebuildMessages(const ChatViewState& state, qreal chatFontSize);

    // The rows, top to bottom.
    QList<QWidget*> rows() const;
    QWidget& documentView() const { return *m_document; }
    AssistantMessageContentView* assistantContentView(const QUuid& messageID) const;
    MessageTextView* messageTextView(const QUuid& messageID) const;
    int topInset() const { return m_topInset; }
    bool isFollowingBottom() const { return !m_userSuspendedStreamingAutoScroll; }
    // How far the list can scroll: the document's height less the visible height, at least 0.
    int bottomOffset() const;
    bool isScrolledNearBottom();
    // Lays out the rows at the list's width, where each answer measures its own height, and sets
    // the document's height; repeated while heights settle.
    void layoutMessageList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct UserRow {
        QPointer<MessageTextView> view;
        QString text;
        qreal fontSize = 0;
    };

    // Refreshes the rows of the first `messageCount` messages; false when one is missing.
    bool updateExistingMessageViews(const ChatViewState& state, qreal chatFontSize, qsizetype messageCount);
    // Keeps the rows of the first `keptRows` messages and makes the others anew.
    void rebuildRows(const ChatViewState& state, qreal chatFontSize, qsizetype keptRows);
    QWidget* messageView(
        const ConversationMessage& message, bool followsUserMessage, const ChatViewState& state, qreal chatFontSize);
    QWidget* attachmentRow(const ConversationAttachment& attachment);
    void addMessageRow(QWidget* row);
    void startQuotaAction();
    void removeAttachment(const QUuid& attachmentID);
    void removeRowsFrom(qsizetype first);
    void showAssistantContent(AssistantMessageContentView& view, const ConversationMessage& message,
        const ChatViewState& state, qreal chatFontSize) const;
    void setUserText(UserRow& row, const QString& text, qreal chatFontSize);

    bool updateMessageDocumentHeightIfNeeded();
    void setScrollOriginIfNeeded(int y);
    void restoreScrollPosition(int y);
    void scrollToBottom();
    void userScrolled(int from, int to);
    // After a layout change outside a render: the document follows, and so does the bottom when
    // the list was there and follows it.
    void settleLayout();

    const int m_topInset;
    Services m_services;
    QWidget* m_document;
    QVBoxLayout* m_messagesStack;
    QList<QPointer<QWidget>> m_rows;
    QHash<QUuid, UserRow> m_messageTextViews;
    QHash<QUuid, QPointer<AssistantMessageContentView>> m_assistantContentViews;
    std::optional<TranscriptRenderKey> m_lastRendered;
    bool m_userSuspendedStreamingAutoScroll = false;
    bool m_inLayoutPass = false;
    QTimer m_settle;
    // Where the list stood when the pending settle was asked for.
    bool m_wasAtBottomBeforeSettle = false;
};

} // namespace tarnwick
