#include "conversation/transcript/ConversationTranscriptView.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "conversation/assistant/AssistantMessageContentView.h"
#include "conversation/quota/QuotaExceededCard.h"
#include "conversation/rows/MessageRows.h"
#include "conversation/text/MessageTextView.h"
#include "platform/desktop/DesktopFileOpener.h"
#include "platform/desktop/DesktopMotionPreference.h"
#include "support/RunCallback.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tarnwick {

namespace {

ConversationTranscriptView::Services withDefaults(ConversationTranscriptView::Services services)
{
    if (!services.markdown)
        services.markdown = MarkdownServices::shared(AssistantMarkdownContentView::anyOnScreen);
    if (!services.files)
        services.files = std::make_shared<DesktopFileOpener>();
    if (!services.reducesMotion)
        services.reducesMotion = [] { return DesktopMotionPreference::shared().reducesMotion(); };
    return services;
}

} // namespace

ConversationTranscriptView::ConversationTranscriptView(int topInset, Services services, QWidget* parent)
    : QScrollArea(parent),
      m_topInset(topInset),
      m_services(withDefaults(std::move(services))),
      m_document(new QWidget),
      m_messagesStack(new QVBoxLayout(m_document))
{
    setObjectName(QStringLiteral("messagesScrollView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setMinimumHeight(minimumListHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // A press on the list's background, or a drag that moves the window by it, leaves the keyboard
    // where it was (in the composer); Tab still reaches the list for scrolling by keys.
    setFocusPolicy(Qt::TabFocus);
    viewport()->setAutoFillBackground(false);

    m_document->setObjectName(QStringLiteral("messagesDocumentView"));
    m_messagesStack->setObjectName(QStringLiteral("messagesStack"));
    m_messagesStack->setContentsMargins(0, m_topInset, 0, messageListInset);
    m_messagesStack->setSpacing(MessageRows::messageStackSpacing);
    m_messagesStack->addStretch(1);
    setWidget(m_document);
    // The scroll area paints its widget's background; the surface's shows through instead.
    m_document->setAutoFillBackground(false);
    m_document->installEventFilter(this);

    m_settle.setSingleShot(true);
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &ConversationTranscriptView::settleLayout);

    // Only the user's own scrolling arrives here: wheel, keys and dragging trigger an action,
    // moves the list makes itself do not.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QAbstractSlider::actionTriggered, this,
        [this, bar](int) { userScrolled(bar->value(), bar->sliderPosition()); });
}

ConversationTranscriptView::~ConversationTranscriptView()
{
    m_document->removeEventFilter(this);
}

QList<QWidget*> ConversationTranscriptView::rows() const
{
    QList<QWidget*> rows;
    for (const QPointer<QWidget>& row : m_rows) {
        if (row)
            rows.append(row);
    }
    return rows;
}

AssistantMessageContentView* ConversationTranscriptView::assistantContentView(const QUuid& messageID) const
{
    return m_assistantContentViews.value(messageID);
}

MessageTextView* ConversationTranscriptView::messageTextView(const QUuid& messageID) const
{
    return m_messageTextViews.value(messageID).view;
}

void ConversationTranscriptView::rebuildMessages(const ChatViewState& state, qreal chatFontSize)
{
    TranscriptRenderKey key = TranscriptRenderKey::of(state);
    const bool identifiersChanged = !m_lastRendered || m_lastRendered->messageIDs != key.messageIDs;
    if (identifiersChanged)
        m_userSuspendedStreamingAutoScroll = false;
    const bool follow = !m_userSuspendedStreamingAutoScroll;
    const int savedOrigin = verticalScrollBar()->value();

    const bool updatedInPlace = m_lastRendered && m_lastRendered->allowsInPlaceUpdate(key)
        && updateExistingMessageViews(state, chatFontSize, key.messageIDs.size());
    if (!updatedInPlace) {
        rebuildRows(state, chatFontSize, m_lastRendered ? m_lastRendered->keptMessageRows(key) : 0);
        m_lastRendered = std::move(key);
    }

    if (follow) {
        layoutMessageList();
        m_userSuspendedStreamingAutoScroll = false;
        scrollToBottom();
    } else {
        restoreScrollPosition(savedOrigin);
    }
}

bool ConversationTranscriptView::updateExistingMessageViews(
    const ChatViewState& state, qreal chatFontSize, qsizetype messageCount)
{
    if (!state.session)
        return true;
    const QList<ConversationMessage>& messages = state.session->messages;
    for (qsizetype index = 0; index < std::min(messageCount, messages.size()); ++index) {
        const ConversationMessage& message = messages[index];
        // Attachment rows are never updated in place.
        if (message.attachmentID)
            continue;
        if (message.role == ConversationRole::assistant) {
            AssistantMessageContentView* view = m_assistantContentViews.value(message.id);
            if (!view)
                return false;
            showAssistantContent(*view, message, state, chatFontSize);
        } else {
            const auto row = m_messageTextViews.find(message.id);
            if (row == m_messageTextViews.end() || !row->view)
                return false;
            setUserText(*row, MessageRows::userBubbleText(message.text), chatFontSize);
        }
    }
    return true;
}

void ConversationTranscriptView::showAssistantContent(AssistantMessageContentView& view,
    const ConversationMessage& message, const ChatViewState& state, qreal chatFontSize) const
{
    const auto activity = state.assistantActivities.constFind(message.id);
    if (message.text.isEmpty() && activity != state.assistantActivities.cend())
        view.showActivity(activity->headline, ConversationChrome::assistantStatusTextColor);
    else
        view.showMarkdown(message.text, chatFontSize, state.respondingMessageID != message.id);
}

void ConversationTranscriptView::setUserText(UserRow& row, const QString& text, qreal chatFontSize)
{
    // An unchanged text keeps the reader's selection and costs nothing.
    if (row.text == text && std::abs(row.fontSize - chatFontSize) <= 0.01)
        return;
    row.text = text;
    row.fontSize = chatFontSize;
    MessageRows::setUserMessageText(*row.view, text, chatFontSize);
}

void ConversationTranscriptView::rebuildRows(const ChatViewState& state, qreal chatFontSize, qsizetype keptRows)
{
    // The rows of the leading messages that stay are refreshed in place, so that a question and
    // its answer joining a long conversation make only their own rows.
    if (keptRows > 0 && !updateExistingMessageViews(state, chatFontSize, keptRows))
        keptRows = 0;
    removeRowsFrom(keptRows);
    if (state.session) {
        const QList<ConversationMessage>& messages = state.session->messages;
        for (qsizetype index = keptRows; index < messages.size(); ++index) {
            const ConversationMessage& message = messages[index];
            if (const std::optional<ConversationAttachment> attachment = shownAttachment(*state.session, message)) {
                addMessageRow(attachmentRow(*attachment));
                continue;
            }
            const bool followsUserMessage = index > 0 && messages[index - 1].role == ConversationRole::user;
            addMessageRow(messageView(message, followsUserMessage, state, chatFontSize));
        }
    }
    // At most one trailing row; the quota card wins over the error, the error over the notice.
    if (state.quotaExceededNotice) {
        // The card lives inside this view's document: it never outlives this view.
        auto* card = new QuotaExceededCardView(*state.quotaExceededNotice, state.quotaActionStatus,
            std::bind_front(&ConversationTranscriptView::startQuotaAction, this));
        addMessageRow(MessageRows::alignedRow(card, RowAlignment::leading, MessageRows::maxMessageWidthFraction));
    } else if (state.errorMessage) {
        addMessageRow(MessageRows::errorRow(*state.errorMessage));
    } else if (state.noticeMessage) {
        addMessageRow(MessageRows::noticeRow(*state.noticeMessage));
    }
}

QWidget* ConversationTranscriptView::messageView(
    const ConversationMessage& message, bool followsUserMessage, const ChatViewState& state, qreal chatFontSize)
{
    if (message.role == ConversationRole::assistant) {
        auto* view = new AssistantMessageContentView(*m_services.markdown, m_services.reducesMotion);
        showAssistantContent(*view, message, state, chatFontSize);
        m_assistantContentViews.insert(message.id, view);
        return MessageRows::documentRow(view, MessageRows::assistantTopPadding(followsUserMessage));
    }
    const QString text = MessageRows::userBubbleText(message.text);
    MessageTextView* view = MessageRows::userMessageTextView(text, chatFontSize);
    m_messageTextViews.insert(message.id, UserRow {view, text, chatFontSize});
    return MessageRows::userMessageRow(view);
}

QWidget* ConversationTranscriptView::attachmentRow(const ConversationAttachment& attachment)
{
    // The row lives inside this view's document: it never outlives this view.
    auto remove = std::bind_front(&ConversationTranscriptView::removeAttachment, this, attachment.id);
    if (attachment.kind == ConversationAttachment::Kind::image)
        return MessageRows::imageAttachmentMessageView(attachment, m_services.files, std::move(remove));
    return MessageRows::fileAttachmentMessageView(attachment, m_services.files, std::move(remove));
}

void ConversationTranscriptView::startQuotaAction()
{
    runCallback(onStartQuotaAction);
}

void ConversationTranscriptView::removeAttachment(const QUuid& attachmentID)
{
    runCallback(onRemoveAttachment, attachmentID);
}

void ConversationTranscriptView::addMessageRow(QWidget* row)
{
    // Before the trailing stretch, which keeps short content at the top.
    m_messagesStack->insertWidget(m_messagesStack->count() - 1, row);
    // Shown now, not on the next event-loop turn: the layout counts only shown rows.
    row->show();
    m_rows.append(row);
}

void ConversationTranscriptView::removeRowsFrom(qsizetype first)
{
    if (first == 0) {
        m_messageTextViews.clear();
        m_assistantContentViews.clear();
    } else if (m_lastRendered) {
        for (qsizetype index = first; index < m_lastRendered->messageIDs.size(); ++index) {
            m_messageTextViews.remove(m_lastRendered->messageIDs[index]);
            m_assistantContentViews.remove(m_lastRendered->messageIDs[index]);
        }
    }
    // One row per message, then at most the trailing row.
    for (qsizetype index = first; index < m_rows.size(); ++index) {
        QWidget* row = m_rows[index];
        if (!row)
            continue;
        m_messagesStack->removeWidget(row);
        row->hide();
        // A row may be the one whose menu or button started this render.
        row->deleteLater();
    }
    m_rows.resize(std::min(first, m_rows.size()));
}

void ConversationTranscriptView::layoutMessageList()
{
    if (m_inLayoutPass)
        return;
    m_inLayoutPass = true;
    // Each answer measures its own height when its width, text or font size changes, and asks its
    // row for a layout; a pass delivers those requests, sizes the document to the rows and lays
    // them out, which may give answers new widths. Heights settle within a few passes, and a pass
    // that leaves the document as it was ends them.
    constexpr int maximumLayoutPasses = 4;
    for (int pass = 0; pass < maximumLayoutPasses; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const bool documentChanged = updateMessageDocumentHeightIfNeeded();
        m_messagesStack->activate();
        if (!documentChanged)
            break;
    }
    m_inLayoutPass = false;
}

bool ConversationTranscriptView::updateMessageDocumentHeightIfNeeded()
{
    const int width = viewport()->width();
    const int content = m_messagesStack->hasHeightForWidth() ? m_messagesStack->totalHeightForWidth(width)
                                                             : m_messagesStack->totalSizeHint().height();
    const int height = std::max(viewport()->height(), content);
    if (height <= 1 || (std::abs(height - m_document->height()) <= 0 && width == m_document->width()))
        return false;
    m_document->resize(width, height);
    return true;
}

int ConversationTranscriptView::bottomOffset() const
{
    return std::max(0, m_document->height() - viewport()->height());
}

bool ConversationTranscriptView::isScrolledNearBottom()
{
    layoutMessageList();
    return bottomOffset() - verticalScrollBar()->value() <= bottomAutoScrollThreshold;
}

void ConversationTranscriptView::setScrollOriginIfNeeded(int y)
{
    // No scroll action is triggered: the user-scroll handler never sees this move.
    if (verticalScrollBar()->value() != y)
        verticalScrollBar()->setValue(y);
}

void ConversationTranscriptView::restoreScrollPosition(int y)
{
    layoutMessageList();
    setScrollOriginIfNeeded(std::clamp(y, 0, bottomOffset()));
}

void ConversationTranscriptView::scrollToBottom()
{
    setScrollOriginIfNeeded(bottomOffset());
}

void ConversationTranscriptView::userScrolled(int from, int to)
{
    if (to == from)
        return;
    if (to < from) {
        m_userSuspendedStreamingAutoScroll = true;
        return;
    }
    if (bottomOffset() - to <= bottomAutoScrollThreshold)
        m_userSuspendedStreamingAutoScroll = false;
}

bool ConversationTranscriptView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_document && event->type() == QEvent::LayoutRequest && !m_inLayoutPass) {
        // A row changed size on its own (a formula or an image arrived, the theme changed).
        if (!m_settle.isActive())
            m_wasAtBottomBeforeSettle = bottomOffset() - verticalScrollBar()->value() <= bottomAutoScrollThreshold;
        m_settle.start();
    }
    return QScrollArea::eventFilter(watched, event);
}

void ConversationTranscriptView::resizeEvent(QResizeEvent* event)
{
    if (!m_settle.isActive())
        m_wasAtBottomBeforeSettle = bottomOffset() - verticalScrollBar()->value() <= bottomAutoScrollThreshold;
    QScrollArea::resizeEvent(event);
    settleLayout();
}

void ConversationTranscriptView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    m_wasAtBottomBeforeSettle = true;
    m_settle.start();
}

void ConversationTranscriptView::settleLayout()
{
    m_settle.stop();
    layoutMessageList();
    if (m_wasAtBottomBeforeSettle && !m_userSuspendedStreamingAutoScroll)
        scrollToBottom();
}

} // namespace tarnwick
