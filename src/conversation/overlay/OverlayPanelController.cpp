/*
 * Runs the life of one conversation's overlay panel: building it on demand, placing it, fading it
 * in, hiding it and dropping it. The panel's keys and close requests come back here through
 * guarded callbacks, while the bar's buttons go through the view controller. Hiding keeps the
 * panel and its frame for a later return, whereas detaching or discarding drops both. Any running
 * presentation is stopped before the panel is hidden, presented anew or dropped, because the
 * animation would otherwise keep changing its geometry and opacity.
 */
#include "conversation/overlay/OverlayPanelController.h"

#include "chat/ChatViewModel.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/overlay/OverlayControls.h"
#include "conversation/overlay/TarnwickOverlayPanel.h"
#include "conversation/overlay/TimingCurves.h"
#include "conversation/placement/ConversationCoordinatorPlacement.h"
#include "conversation/placement/ConversationRouteSnapshot.h"
#include "conversation/placement/OverlayPanelPlacement.h"
#include "conversation/view/ConversationViewController.h"
#include "support/RunCallback.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QUuid>

namespace tarnwick {
namespace {

// The animation has no parent here; the group it is added to takes ownership.
QPropertyAnimation* animate(QObject& target, const QByteArray& property, const QVariant& from, const QVariant& to)
{
    auto* animation = new QPropertyAnimation(&target, property);
    animation->setDuration(static_cast<int>(OverlayPanelController::presentationDuration.count()));
    animation->setEasingCurve(TimingCurves::easeOut());
    animation->setStartValue(from);
    animation->setEndValue(to);
    return animation;
}

} // namespace

OverlayPanelController::OverlayPanelController(std::shared_ptr<ChatViewModel> viewModel, SurfaceServices services)
    : m_viewModel(std::move(viewModel)),
      m_captureRouteID(QStringLiteral("overlay-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_services(services)
{
}

OverlayPanelController::~OverlayPanelController()
{
    // Released on a later turn than any of its handlers: the panel can go at once.
    delete m_panel.data();
}

TarnwickOverlayPanel& OverlayPanelController::ensurePanel()
{
    if (m_panel)
        return *m_panel;
    const QPointer<OverlayPanelController> self(this);
    // Takes a pointer to the member rather than its value, so the callback is looked up when it
    // fires. The owner may therefore set or replace it after the panel was made.
    const auto forward = [self](std::function<void()> OverlayPanelController::*callback) {
        return [self, callback] {
            if (self)
                runCallback((*self).*callback);
        };
    };
    const auto hidePanel = [self] {
        if (self)
            self->hide();
    };
    m_panel = new TarnwickOverlayPanel;
    m_viewController = std::make_unique<ConversationViewController>(m_viewModel,
        ConversationViewController::SurfaceStyle::overlay, forward(&OverlayPanelController::onOpenInMainWindow),
        forward(&OverlayPanelController::onNewChat), hidePanel);
    ConversationViewController* viewController = m_viewController.get();
    // The cast is unchecked: it relies on the overlay style giving a root of exactly this kind.
    auto& root = static_cast<OverlayBackgroundView&>(*viewController->view());
    const QPointer<ConversationViewController> weakController(viewController);
    // The buttons sit inside the view and may still exist when the controller is gone, so a click
    // then does nothing.
    const auto controllerAction = [weakController](void (ConversationViewController::*action)()) {
        return [weakController, action] {
            if (weakController)
                ((*weakController).*action)();
        };
    };
    m_controls = new OverlayControls(root,
        {controllerAction(&ConversationViewController::closeOverlay),
            controllerAction(&ConversationViewController::openInMainWindow),
            controllerAction(&ConversationViewController::startNewChat)});
    m_panel->setContent(root);
    // Escape and a close request both end in hide(), which keeps the panel and the conversation.
    m_panel->onEscape = hidePanel;
    m_panel->onCloseRequest = hidePanel;
    m_panel->onOpenInMainWindow = forward(&OverlayPanelController::onOpenInMainWindow);
    m_panel->onNewChat = forward(&OverlayPanelController::onNewChat);
    m_panel->onVisibilityChanged = forward(&OverlayPanelController::onVisibilityChanged);
    return *m_panel;
}

bool OverlayPanelController::isPanelVisible() const
{
    return isSurfaceVisible(m_panel);
}

void OverlayPanelController::hide()
{
    TarnwickOverlayPanel* const panel = m_panel;
    // A panel that is already out of sight reports no second dismissal.
    if (!isSurfaceVisible(panel))
        return;
    stopPresentation(*panel);
    m_hiddenFrame = panel->geometry();
    panel->hide();
    // Runs last, with the frame saved and the panel hidden, because the owner may end the overlay
    // in response; no member is used after it.
    runCallback(onDismiss);
}

void OverlayPanelController::showPreservingFrame()
{
    if (TarnwickOverlayPanel* const panel = m_panel) {
        m_services.activationPolicy.setActivationPolicy(ActivationPolicy::regular);
        stopPresentation(*panel);
        panel->setWindowOpacity(1);
        // A panel still on screen keeps its place; the saved frame is used just for one that is
        // not visible.
        if (m_hiddenFrame && !isSurfaceVisible(panel))
            panel->setGeometry(*m_hiddenFrame);
        bringToFront(*panel);
    } else {
        ensurePanel();
        // Without a panel there is no frame to preserve, so the default placement is computed and
        // the panel fades in.
        const QRect frame = targetFrame(std::nullopt);
        m_services.activationPolicy.setActivationPolicy(ActivationPolicy::regular);
        present(frame, true);
    }
    focusComposer();
}

void OverlayPanelController::present(const QRect& targetFrame, bool animated)
{
    TarnwickOverlayPanel& panel = ensurePanel();
    stopPresentation(panel);
    if (!animated) {
        panel.setWindowOpacity(1);
        panel.setGeometry(targetFrame);
        bringToFront(panel);
        return;
    }
    const QRect start = OverlayPanelPlacement::presentationStartFrame(targetFrame);
    // The start may lie below the panel's least size for a moment.
    panel.setMinimumSize(start.size().boundedTo(TarnwickOverlayPanel::minimumPanelSize));
    // Made transparent and put at the start frame before it comes to the front, so it does not
    // flash at full opacity or in its old place.
    panel.setWindowOpacity(0);
    panel.setGeometry(start);
    bringToFront(panel);
    auto* group = new QParallelAnimationGroup(&panel);
    group->addAnimation(animate(panel, "geometry", start, targetFrame));
    group->addAnimation(animate(panel, "windowOpacity", 0.0, 1.0));
    // Runs when the animation reaches its end by itself and undoes the lowered least size; an
    // interrupted one is restored by stopPresentation().
    connect(group, &QAbstractAnimation::finished, &panel,
        [&panel] { panel.setMinimumSize(TarnwickOverlayPanel::minimumPanelSize); });
    // The group deletes itself after stopping, which empties this guarded pointer.
    m_presentation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void OverlayPanelController::stopPresentation(TarnwickOverlayPanel& panel)
{
    QAbstractAnimation* const presentation = m_presentation;
    if (!presentation)
        return;
    // Stopping reports no end: the panel takes its full size and opacity here.
    presentation->stop();
    panel.setMinimumSize(TarnwickOverlayPanel::minimumPanelSize);
    panel.setWindowOpacity(1);
}

void OverlayPanelController::bringToFront(TarnwickOverlayPanel& panel)
{
    m_services.windowActivator.bringToFront(panel);
}

void OverlayPanelController::focusComposer()
{
    if (m_viewController)
        m_viewController->focusComposer();
}

QRect OverlayPanelController::targetFrame(const std::optional<QPointF>& anchor)
{
    // Uses the panel's current size and so creates the panel, still hidden, if there is none.
    return OverlayPanelPlacement::targetFrame(m_services.screens, ensurePanel().size(), anchor);
}

QRect OverlayPanelController::textSessionFrame(bool preservingCurrentScreen)
{
    return ConversationCoordinatorPlacement::textSessionFrame(
        m_services.screens, ensurePanel().geometry(), preservingCurrentScreen);
}

OverlayPanelController::Detached OverlayPanelController::detachForPromotion()
{
    std::optional<QRect> frame;
    if (TarnwickOverlayPanel* const panel = m_panel) {
        stopPresentation(*panel);
        // Read before the drop, which empties m_panel.
        frame = panel->geometry();
        dropPanel(*panel);
    }
    return {m_viewModel, frame};
}

void OverlayPanelController::discard()
{
    if (TarnwickOverlayPanel* const panel = m_panel)
        dropPanel(*panel);
    m_viewModel->onCaptureCompleted = nullptr;
    m_viewModel->onCaptureFailed = nullptr;
    m_viewModel->onCaptureCancelled = nullptr;
    m_viewModel->onResponseFinished = nullptr;
    m_viewModel->onChange = nullptr;
    // Closing comes after the callbacks are emptied, so that it cannot reach the owner through
    // them.
    m_viewModel->perform(ChatViewActions::CloseConversation {});
}

void OverlayPanelController::dropPanel(TarnwickOverlayPanel& panel)
{
    stopPresentation(panel);
    // Hides the panel directly instead of through hide(), so onDismiss stays silent; a panel that
    // was showing still reports onVisibilityChanged, at a moment when m_panel is set.
    panel.hide();
    // Either may be on the stack of the key press or click that led here.
    m_viewController.release()->deleteLater();
    panel.deleteLater();
    m_panel = nullptr;
    // A frame saved for this panel must not place the next one, which ensurePanel() would build
    // from scratch.
    m_hiddenFrame.reset();
}

} // namespace tarnwick
