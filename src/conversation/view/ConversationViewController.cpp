/*
 * Joins a chat view model to the widgets of one conversation surface. Construction builds the
 * root, the transcript, the composer and the picker, then renders once. After that, changes
 * reported by the model are gathered into one queued render that copies its state into the
 * widgets, while button clicks, drops and attachment removals travel back to the model through
 * callbacks. The widgets may be destroyed before the controller, so code that runs later fetches
 * them through `widgets()` and does nothing once one is gone.
 */
#include "conversation/view/ConversationViewController.h"

#include "chat/ChatViewModel.h"
#include "conversation/chrome/ConversationChromeViews.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/composer/ConversationComposerView.h"
#include "conversation/quickactions/ConversationQuickActionViews.h"
#include "conversation/quickactions/QuickActionChipView.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/transcript/ConversationTranscriptView.h"
#include "support/RunCallback.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

// Works for any root type with an `onDropAttachments` member. The root is made without a parent,
// so the controller's destructor has to dispose of it.
template <typename Root> Root* makeRoot(const AttachmentHandler& onDrop)
{
    auto* root = new Root;
    root->onDropAttachments = onDrop;
    return root;
}

} // namespace

ConversationViewController::ConversationViewController(std::shared_ptr<ChatViewModel> viewModel,
    SurfaceStyle surfaceStyle, std::function<void()> onOpenInMainWindow, std::function<void()> onNewChat,
    std::function<void()> onClose)
    : m_viewModel(std::move(viewModel)),
      m_surfaceStyle(surfaceStyle),
      m_onOpenInMainWindow(std::move(onOpenInMainWindow)),
      m_onNewChat(std::move(onNewChat)),
      m_onClose(std::move(onClose))
{
    // The view model is shared and can outlive this controller; the guarded pointer turns a late
    // change report into a no-op.
    m_viewModel->onChange = [self = QPointer(this)] {
        if (self)
            self->handleViewModelChange();
    };
    // Copies of this handler live in the root and the composer's text view, which outlast the
    // controller until their deferred deletion. A drop in that gap is answered with false.
    const AttachmentHandler onDrop = [self = QPointer(this)](const QMimeData& data) {
        const ConversationViewController* const controller = self;
        return controller && controller->m_viewModel->importAttachments(data);
    };
    QWidget* root = nullptr;
    if (m_surfaceStyle == SurfaceStyle::overlay)
        root = makeRoot<OverlayBackgroundView>(onDrop);
    else
        root = makeRoot<MainWindowBackgroundView>(onDrop);
    m_root = root;
    root->setObjectName(QStringLiteral("conversationRootView"));
    root->resize(defaultSize);
    // The order matters: `buildUI` puts the existing transcript into its layout, and `render`
    // returns early until the root, transcript, composer and picker are all there.
    makeTranscript(*root);
    buildUI(*root, onDrop);
    root->installEventFilter(this);
    render();
}

ConversationViewController::~ConversationViewController()
{
    // Null when the root was already destroyed elsewhere. Deletion is deferred because one of the
    // root's widgets may still be handling the event that led here.
    if (QWidget* const root = m_root)
        root->deleteLater();
}

// All or nothing: one destroyed widget makes the result empty, so callers can use the references
// without further checks, though only within the current call.
std::optional<ConversationViewController::Widgets> ConversationViewController::widgets() const
{
    QWidget* const root = m_root;
    ConversationTranscriptView* const transcript = m_transcript;
    ConversationComposerView* const composer = m_composer;
    QuickActionPickerOverlayView* const picker = m_picker;
    if (!root || !transcript || !composer || !picker)
        return std::nullopt;
    return Widgets {*root, *transcript, *composer, *picker};
}

void ConversationViewController::makeTranscript(QWidget& root)
{
    auto* transcript = new ConversationTranscriptView(m_surfaceStyle == SurfaceStyle::overlay
            ? ConversationTranscriptView::overlayTopInset
            : ConversationTranscriptView::mainWindowTopInset,
        {}, &root);
    m_transcript = transcript;
    // Weakly: the view model may move to another surface while this transcript waits for deletion.
    const std::weak_ptr<ChatViewModel> model = m_viewModel;
    // Locking also keeps the model alive until its call returns, even if the last other owner lets
    // go meanwhile.
    transcript->onStartQuotaAction = [model] {
        if (const std::shared_ptr<ChatViewModel> owner = model.lock())
            owner->startQuotaAction();
    };
    transcript->onRemoveAttachment = [model](const QUuid& attachmentID) {
        if (const std::shared_ptr<ChatViewModel> owner = model.lock())
            owner->removeAttachment(attachmentID);
    };
}

void ConversationViewController::buildUI(QWidget& root, const AttachmentHandler& onDrop)
{
    auto* composer = new ConversationComposerView(&root);
    m_composer = composer;
    auto* stack = new QVBoxLayout(&root);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(contentSpacing);
    // The transcript takes the spare height; the composer keeps its own.
    stack->addWidget(m_transcript, 1);
    stack->addWidget(composer, 0);
    ComposerTextView& text = composer->textView();
    text.onDropAttachments = onDrop;
    text.onPasteAttachments = onDrop;
    m_composerText = &text;
    text.installEventFilter(this);
    installComposerCallbacks(text);
    configureModelPickerButton(composer->modelPickerButton());
    // Added last, so it floats over the transcript.
    auto* picker = new QuickActionPickerOverlayView(root);
    m_picker = picker;
    picker->anchorAbove(composer->chrome());
    connect(&composer->chip().clearButton(), &QAbstractButton::clicked, this,
        &ConversationViewController::clearSelectedQuickActionFromChip);
    connect(&composer->sendButton(), &QAbstractButton::clicked, this,
        &ConversationViewController::performComposerPrimaryAction);
    // This signal reports focus changes across the whole application, so the slot has to filter
    // out those of other windows.
    connect(qApp, &QApplication::focusChanged, this, &ConversationViewController::keepComposerFocusOnButtonClick);
    updateComposerHeight();
}

void ConversationViewController::handleViewModelChange()
{
    // Never inside the view model's own call: one render on a later turn for every change until then.
    if (m_renderScheduled)
        return;
    m_renderScheduled = true;
    // With `this` as context, the queued call is dropped if the controller is destroyed first.
    // Three changes in one turn queue one render: the first sets the flag, the other two return
    // early.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before rendering, so that a change raised during the render schedules
            // another one and isn't lost.
            m_renderScheduled = false;
            render();
        },
        Qt::QueuedConnection);
}

void ConversationViewController::render()
{
    const std::optional<Widgets> widgets = this->widgets();
    if (!widgets)
        return;
    ComposerTextView& composer = widgets->composer.textView();
    const std::optional<ConversationSession>& session = m_viewModel->state().session;
    const std::optional<QUuid> sessionID = session ? std::optional<QUuid>(session->id) : std::nullopt;
    // Two absent sessions compare equal, so staying without a conversation doesn't count as a
    // switch.
    const bool otherConversation = sessionID != m_renderedSessionID;
    m_renderedSessionID = sessionID;
    // While the user types, the composer's text is theirs; a new conversation starts with its own.
    if ((otherConversation || !composerIsFirstResponder()) && composer.toPlainText() != m_viewModel->state().inputText)
        composer.setText(m_viewModel->state().inputText);
    updateComposerPlaceholder();
    rebuildQuickActionPicker();
    updateQuickActionChip();
    applyComposerTextAppearance();
    composer.setReadOnly(!m_viewModel->state().session);
    updateModelPickerButton();
    updateSendButton();
    updateComposerHeight();
    // Takes the focus only when no widget in the window holds it, so a render never pulls it away
    // from another field.
    if (m_viewModel->state().session && !widgets->root.window()->focusWidget())
        startFocusTask();
    widgets->transcript.rebuildMessages(m_viewModel->state(), m_viewModel->currentSettings().chatFontSize);
    // Listeners find the rows already up to date. A render that returned early for lack of widgets
    // emits nothing.
    Q_EMIT messagesRebuilt();
}

void ConversationViewController::keepComposerFocusOnButtonClick(QWidget* previous, QWidget* current)
{
    // A press on a button (a code block's Copy, the quota card's action) would give the focus to the
    // text view or the list around it; what is typed next belongs to the composer. Widgets being
    // destroyed report focus changes too: only the root is looked at until a press is certain.
    const QWidget* const root = m_root;
    // `current` is null when the focus leaves the application, and moving by Tab holds no mouse
    // button; both are left alone. Handing the focus back emits this signal again, but then
    // `previous` is not the composer, which ends the exchange.
    if (!root || !current || previous != m_composerText.data() || !(QGuiApplication::mouseButtons() & Qt::LeftButton)
        || !root->isAncestorOf(current))
        return;
    // Looked up under the cursor because `current` may be a widget around the button and not the
    // button itself.
    const QWidget* pressed = QApplication::widgetAt(QCursor::pos());
    if (qobject_cast<const QAbstractButton*>(pressed) && root->isAncestorOf(pressed))
        makeComposerFirstResponder();
}

void ConversationViewController::focusComposer()
{
    startFocusTask();
}

void ConversationViewController::startFocusTask()
{
    // Queued, so the focus moves after the current event or render is done. Widgets and session
    // are read when the call runs, since either may have changed by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (const std::optional<Widgets> widgets = this->widgets()) {
                widgets->composer.textView().setReadOnly(!m_viewModel->state().session);
                makeComposerFirstResponder();
            }
        },
        Qt::QueuedConnection);
}

bool ConversationViewController::composerIsFirstResponder() const
{
    const std::optional<Widgets> widgets = this->widgets();
    // Asks for the window's focus widget, not the application's, so the composer still counts
    // while another window is active and a render then leaves half-typed text alone.
    return widgets && widgets->root.window()->focusWidget() == &widgets->composer.textView();
}

void ConversationViewController::makeComposerFirstResponder()
{
    if (const std::optional<Widgets> widgets = this->widgets())
        widgets->composer.textView().setFocus(Qt::OtherFocusReason);
}

bool ConversationViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The text view is filtered too, so the root is checked for explicitly. The focus task is
    // queued and therefore runs after this render.
    if (event->type() == QEvent::Show && watched == m_root.data()) {
        startFocusTask();
        render();
    } else if (event->type() == QEvent::Resize && (watched == m_composerText.data() || watched == m_root.data())) {
        // The text wraps anew at another width; a window of another height leaves other room.
        updateComposerHeight();
    }
    // Events are only observed here; returning true would keep them from the widgets.
    return false;
}

void ConversationViewController::closeOverlay()
{
    runCallback(m_onClose);
}

void ConversationViewController::openInMainWindow()
{
    runCallback(m_onOpenInMainWindow);
}

void ConversationViewController::startNewChat()
{
    runCallback(m_onNewChat);
}

} // namespace tarnwick
