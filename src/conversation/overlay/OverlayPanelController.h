#pragma once

#include "conversation/overlay/OverlayControls.h"
#include "conversation/overlay/TarnwickOverlayPanel.h"
#include "conversation/placement/SurfacePlacement.h"
#include "conversation/placement/SurfaceServices.h"

#include <QAbstractAnimation>

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

class ChatViewModel;
class ConversationViewController;

// The Quick Chat overlay of one conversation: makes its panel on first need, places and presents
// it, hides it on Escape or its close button, gives its view model up for a main window and
// throws it away on discard. GUI thread only; its owner releases it with deleteLater(), since its
// callbacks may end it.
class OverlayPanelController final : public QObject {
    Q_OBJECT

public:
    // The margin kept inside the visible frame of the panel's screen.
    static constexpr int edgeInset = SurfacePlacement::edgeInset;
    static constexpr std::chrono::milliseconds presentationDuration {160};

    OverlayPanelController(std::shared_ptr<ChatViewModel> viewModel, SurfaceServices services);
    ~OverlayPanelController() override;

    const std::shared_ptr<ChatViewModel>& viewModel() const { return m_viewModel; }
    // "overlay-" and a new UUID: the overlay's identity in capture routing.
    const QString& captureRouteID() const { return m_captureRouteID; }

    // Set by the owner; each holds its owner weakly. None is called from a destructor.
    // After a visible panel was hidden by its close button, Escape or hide().
    std::function<void()> onDismiss;
    // Open in Main Window and Ctrl+O; New Chat and Ctrl+N.
    std::function<void()> onOpenInMainWindow;
    std::function<void()> onNewChat;
    // After the panel was shown or hidden, however that happened.
    std::function<void()> onVisibilityChanged;

    // The panel, made with the conversation's view on first call.
    TarnwickOverlayPanel& ensurePanel();
    TarnwickOverlayPanel* panel() const { return m_panel; }
    ConversationViewController* viewController() const { return m_viewController.get(); }
    OverlayControls* controls() const { return m_controls; }
    // The panel exists, is shown and is not minimised.
    bool isPanelVisible() const;

    // Orders a visible panel out and reports the dismissal; nothing otherwise.
    void hide();
    // Brings the panel back where it was (or, without one yet, at the bottom centre of the screen
    // under the pointer), the application made regular, and focuses the composer.
    void showPreservingFrame();
    // Puts the panel on screen at `targetFrame`, in front and active; animated, it grows from 95 %
    // of that frame about its centre while it fades in, over presentationDuration.
    void present(const QRect& targetFrame, bool animated);
    // The running presentation, if any.
    QAbstractAnimation* presentation() const { return m_presentation; }
    void focusComposer();

    // Where the panel goes near an anchor point (centred on it), or without one at the bottom
    // centre, on the anchor's, else the pointer's, else the main screen.
    QRect targetFrame(const std::optional<QPointF>& anchor);
    // Bottom centre of the screen a conversation without a screenshot goes to.
    QRect textSessionFrame(bool preservingCurrentScreen);

    struct Detached {
        std::shared_ptr<ChatViewModel> viewModel;
        std::optional<QRect> frame; // the panel's last frame; none when it had no panel
    };
    // Drops the panel without a dismissal; the view model keeps its conversation and callbacks.
    Detached detachForPromotion();
    // Drops the panel without a dismissal and ends the conversation: the view model's callbacks
    // are cleared, then it closes its conversation.
    void discard();

private:
    void dropPanel(TarnwickOverlayPanel& panel);
    void stopPresentation(TarnwickOverlayPanel& panel);
    void bringToFront(TarnwickOverlayPanel& panel);

    const std::shared_ptr<ChatViewModel> m_viewModel;
    const QString m_captureRouteID;
    const SurfaceServices m_services;
    QPointer<TarnwickOverlayPanel> m_panel;
    std::unique_ptr<ConversationViewController> m_viewController;
    QPointer<OverlayControls> m_controls;
    QPointer<QAbstractAnimation> m_presentation;
    // Where the panel was when it was last hidden; some window managers place a window anew when it
    // is shown again.
    std::optional<QRect> m_hiddenFrame;
};

} // namespace tarnwick
