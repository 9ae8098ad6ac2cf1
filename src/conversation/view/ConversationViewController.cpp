#include "conversation/view/ConversationViewController.h"

#include "chat/ChatViewModel.h"
#include "conversation/chrome/ConversationChromeViews.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/composer/ConversationComposerView.h"
#include "conversation/quickactions/ConversationQuickActionViews.h"
#include "conversation/quickactions/QuickActionChipView.h"
#include "conversation/text/ComposerTextView.h"

#include <QEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

template <typename Root> Root* makeRoot(const AttachmentHandler& onDrop)
{
    auto* root = new Root;
    root->onDropAttachments = onDrop;
    return root;
}

} // namespace

ConversationViewController::ConversationViewController(std::shared_ptr<ChatViewModel> viewModel,
    SurfaceStyle surfaceStyle, std::function<void()> onOpenInMainWindow, std::function<void()> onNewChat,
    std::function<void()> onClose, TranscriptFactory makeTranscript)
    : m_viewModel(std::move(viewModel)),
      m_surfaceStyle(surfaceStyle),
      m_onOpenInMainWindow(std::move(onOpenInMainWindow)),
      m_onNewChat(std::move(onNewChat)),
      m_onClose(std::move(onClose))
{
    m_viewModel->onChange = [self = QPointer(this)] {
        if (self)
            self->handleViewModelChange();
    };
    const AttachmentHandler onDrop
        = [self = QPointer(this)](const QMimeData& data) { return self && self->m_viewModel->importAttachments(data); };
    if (m_surfaceStyle == SurfaceStyle::overlay)
        m_root = makeRoot<OverlayBackgroundView>(onDrop);
    else
        m_root = makeRoot<MainWindowBackgroundView>(onDrop);
    m_root->setObjectName(QStringLiteral("conversationRootView"));
    m_root->resize(defaultSize);
    m_transcript = makeTranscript(m_viewModel, m_surfaceStyle, m_root);
    buildUI();
    m_composer->textView().onDropAttachments = onDrop;
    m_composer->textView().onPasteAttachments = onDrop;
    m_root->installEventFilter(this);
    m_composerText = &m_composer->textView();
    m_composer->textView().installEventFilter(this);
    render();
}

ConversationViewController::~ConversationViewController()
{
    if (m_root)
        m_root->deleteLater();
}

void ConversationViewController::buildUI()
{
    m_composer = new ConversationComposerView(m_root);
    auto* stack = new QVBoxLayout(m_root);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(contentSpacing);
    // The transcript takes the spare height; the composer keeps its own.
    stack->addWidget(m_transcript, 1);
    stack->addWidget(m_composer, 0);
    installComposerCallbacks();
    configureModelPickerButton();
    // Added last, so it floats over the transcript.
    m_picker = new QuickActionPickerOverlayView(*m_root);
    m_picker->anchorAbove(m_composer->chrome());
    connect(&m_composer->chip().clearButton(), &QAbstractButton::clicked, this,
        &ConversationViewController::clearSelectedQuickActionFromChip);
    connect(&m_composer->sendButton(), &QAbstractButton::clicked, this,
        &ConversationViewController::performComposerPrimaryAction);
    updateComposerHeight();
}

void ConversationViewController::handleViewModelChange()
{
    // Never inside the view model's own call: one render on a later turn for every change until then.
    if (m_renderScheduled)
        return;
    m_renderScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_renderScheduled = false;
            render();
        },
        Qt::QueuedConnection);
}

void ConversationViewController::render()
{
    if (!m_root)
        return;
    ComposerTextView& composer = m_composer->textView();
    // While the user types, the composer's text is theirs.
    if (!composerIsFirstResponder() && composer.toPlainText() != m_viewModel->state().inputText)
        composer.setText(m_viewModel->state().inputText);
    updateComposerPlaceholder();
    rebuildQuickActionPicker();
    updateQuickActionChip();
    applyComposerTextAppearance();
    composer.setReadOnly(!m_viewModel->state().session);
    updateModelPickerButton();
    updateSendButton();
    updateComposerHeight();
    if (m_viewModel->state().session && !m_root->window()->focusWidget())
        startFocusTask();
    m_transcript->rebuildMessages();
}

void ConversationViewController::focusComposer()
{
    startFocusTask();
}

void ConversationViewController::startFocusTask()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_root)
                return;
            m_composer->textView().setReadOnly(!m_viewModel->state().session);
            makeComposerFirstResponder();
        },
        Qt::QueuedConnection);
}

bool ConversationViewController::composerIsFirstResponder() const
{
    return m_root->window()->focusWidget() == &m_composer->textView();
}

void ConversationViewController::makeComposerFirstResponder()
{
    m_composer->textView().setFocus(Qt::OtherFocusReason);
}

bool ConversationViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched == m_root.data()) {
        startFocusTask();
        render();
    } else if (event->type() == QEvent::Resize && watched == m_composerText.data()) {
        // The text wraps anew at another width.
        updateComposerHeight();
    }
    return false;
}

void ConversationViewController::closeOverlay()
{
    if (const auto close = m_onClose)
        close();
}

void ConversationViewController::openInMainWindow()
{
    if (const auto open = m_onOpenInMainWindow)
        open();
}

void ConversationViewController::startNewChat()
{
    if (const auto newChat = m_onNewChat)
        newChat();
}

} // namespace tarnwick
