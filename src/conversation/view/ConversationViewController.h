#pragma once

#include "conversation/drop/AttachmentDropTarget.h"
#include "conversation/view/ConversationSurfaceStyle.h"
#include "model/QuickAction.h"
#include "model/TarnwickModel.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace tarnwick {

class ChatViewModel;
class ComposerTextView;
class ConversationComposerView;
class ConversationTranscriptView;
class FirstMouseButton;
class QuickActionPickerOverlayView;

// Shows one conversation on one surface, the Quick Chat overlay or a main window: the transcript
// above, the composer with its quick-action picker and chip and its model picker below. It renders
// the view model's state after its changes, at most once per event-loop turn, and forwards the
// user's commands to the view model or to its owner's callbacks. GUI thread only.
class ConversationViewController final : public QObject {
    Q_OBJECT

public:
    using SurfaceStyle = ConversationSurfaceStyle;

    // The space between the transcript and the composer.
    static constexpr int contentSpacing = 10;
    // The size a surface starts with: the overlay's.
    static constexpr QSize defaultSize {390, 470};

    // Builds the surface and takes over the view model's onChange, replacing any earlier one: a view
    // model answers only to the controller made for it last. The callbacks serve the overlay's
    // controls (hide the panel, move the conversation into a main window, start a new chat).
    ConversationViewController(std::shared_ptr<ChatViewModel> viewModel, SurfaceStyle surfaceStyle,
        std::function<void()> onOpenInMainWindow = {}, std::function<void()> onNewChat = {},
        std::function<void()> onClose = {});
    // Leaves the view model's onChange alone (the view model may show on another surface by now);
    // the owner clears it when it ends the conversation. The widgets go on a later turn.
    ~ConversationViewController() override;

    const std::shared_ptr<ChatViewModel>& viewModel() const { return m_viewModel; }
    SurfaceStyle surfaceStyle() const { return m_surfaceStyle; }
    // The surface's root widget, for the owner's window; it goes with the controller.
    QWidget* view() const { return m_root; }

    // Gives the composer the keyboard focus on a later turn; after the owner presented the surface.
    void focusComposer();

    // The owner's callbacks; nothing happens without one (always so on a main window).
    void closeOverlay();
    void openInMainWindow();
    void startNewChat();

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The transcript was brought up to date with the view model: the last step of every render.
    // Nothing in the application listens; tests count renders by it.
    void messagesRebuilt();

private:
    // The surface's widgets while all of them live.
    struct Widgets {
        QWidget& root;
        ConversationTranscriptView& transcript;
        ConversationComposerView& composer;
        QuickActionPickerOverlayView& picker;
    };
    // None once the root is gone (also when the owner's window deleted it first) or is going:
    // then there is nothing to show or to update.
    std::optional<Widgets> widgets() const;

    void buildUI(QWidget& root, const AttachmentHandler& onDrop);
    void makeTranscript(QWidget& root);
    void handleViewModelChange();
    void render();
    void startFocusTask();
    void keepComposerFocusOnButtonClick(QWidget* previous, QWidget* current);
    bool composerIsFirstResponder() const;
    void makeComposerFirstResponder();

    // The composer.
    void installComposerCallbacks(ComposerTextView& composer);
    void handleComposerTextChange();
    void updateComposerPlaceholder();
    void applyComposerTextAppearance();
    void updateComposerHeight();
    void updateSendButton();
    void send();
    void performComposerPrimaryAction();

    // The quick-action picker and chip.
    void updateQuickActionTriggerFromComposerText();
    void rebuildQuickActionPicker();
    void updateQuickActionChip();
    // The picker, the chip and the composer's height after a quick-action change.
    void refreshQuickActionViews();
    void selectQuickAction(const QuickAction& action);
    // A chosen action replaces the slash command and gives the composer the focus.
    void finishQuickActionChoice();
    bool confirmHighlightedQuickActionSelection();
    bool dismissQuickActionUI();
    bool moveQuickActionSelection(int delta);
    void removeSlashCommandFromComposer();
    void clearSelectedQuickActionFromChip();
    // Whether the chosen quick action would act on the conversation's attachments.
    bool quickActionActsOnAttachments() const;

    // The model picker.
    void configureModelPickerButton(FirstMouseButton& button);
    void updateModelPickerButton();
    TarnwickModel displayedModel() const;
    bool canChooseModel() const;
    void showSessionModelMenu();
    void sessionModelMenuItemSelected(const QAction& item);

    const std::shared_ptr<ChatViewModel> m_viewModel;
    const SurfaceStyle m_surfaceStyle;
    const std::function<void()> m_onOpenInMainWindow;
    const std::function<void()> m_onNewChat;
    const std::function<void()> m_onClose;

    QPointer<QWidget> m_root;
    // Children of the root: gone with it, also when the owner's window deletes it first.
    QPointer<ConversationTranscriptView> m_transcript;
    QPointer<ConversationComposerView> m_composer;
    QPointer<QuickActionPickerOverlayView> m_picker;
    // Only compared with the objects events go to, some of which are being destroyed.
    QPointer<QObject> m_composerText;
    QPointer<QMenu> m_modelMenu;
    std::optional<double> m_appliedChatFontSize;
    bool m_renderScheduled = false;
    // The conversation the composer last showed; its draft stays only within that one.
    std::optional<QUuid> m_renderedSessionID;
};

} // namespace tarnwick
