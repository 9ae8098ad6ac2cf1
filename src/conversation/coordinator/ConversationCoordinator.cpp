/*
 * Owns the conversation surfaces and moves conversations between them: at most one active overlay,
 * one hidden overlay whose capture may replace it, and the main windows. A capture is routed to a
 * surface, its presentation is noted under the surface's route identifier, and the view model's
 * callbacks later take or drop that note and show the surface. A dismissed overlay is kept for a
 * retention delay, which showing it again cancels. Surfaces are released with deleteLater because
 * their own handlers may still be running, and the activation policy is set again after visibility
 * changes.
 */
#include "conversation/coordinator/ConversationCoordinator.h"

#include "backend/TarnwickAccountService.h"
#include "chat/ChatViewModel.h"
#include "conversation/coordinator/TimerOverlayRetentionScheduler.h"
#include "conversation/overlay/OverlayPanelController.h"
#include "conversation/placement/ConversationCoordinatorPlacement.h"
#include "conversation/window/MainConversationWindowController.h"
#include "conversation/window/TarnwickMainWindow.h"
#include "support/FreedMemory.h"
#include "support/RunCallback.h"

#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace tarnwick {

// The configuration is read anew for each view model. The settings store is held by reference and
// must outlive the factory and the view models it makes.
ConversationCoordinator::ViewModelFactory ConversationCoordinator::defaultViewModelFactory(
    std::function<AppConfig()> configProvider, TarnwickSettingsStore& settingsStore)
{
    return [configProvider = std::move(configProvider), &settingsStore] {
        return ChatViewModel::create(configProvider(),
            ChatViewModel::Services {
                .settingsStore = settingsStore,
                .accountService = TarnwickAccountService::shared(),
                .loadConfig = configProvider,
            });
    };
}

// A null scheduler selects the timer-based one, so the member is set from here on.
ConversationCoordinator::ConversationCoordinator(ViewModelFactory makeViewModel, SurfaceServices services,
    std::shared_ptr<OverlayRetentionScheduling> overlayRetentionScheduler)
    : m_makeViewModel(std::move(makeViewModel)),
      m_services(services),
      m_overlayRetentionScheduler(overlayRetentionScheduler ? std::move(overlayRetentionScheduler)
                                                            : std::make_shared<TimerOverlayRetentionScheduler>())
{
}

// The callbacks' guarded pointers to the coordinator clear only in the QObject destructor, which
// runs after this body. Until then a surface being destroyed could still reach the visibility
// callback, so that is dropped first.
ConversationCoordinator::~ConversationCoordinator()
{
    // The surfaces go with the coordinator, telling nobody.
    m_onOverlayVisibilityChanged = nullptr;
    m_overlayRetentionToken.reset();
    m_capturingOverlay.reset();
    m_activeOverlay.reset();
    m_mainWindows.clear();
}

std::vector<MainConversationWindowController*> ConversationCoordinator::mainWindows() const
{
    std::vector<MainConversationWindowController*> windows;
    for (const auto& window : m_mainWindows)
        windows.push_back(window.get());
    return windows;
}

bool ConversationCoordinator::isOverlayVisible() const
{
    return m_activeOverlay && m_activeOverlay->isPanelVisible();
}

bool ConversationCoordinator::hasVisibleSurfaces() const
{
    return isOverlayVisible()
        || std::ranges::any_of(m_mainWindows, [](const auto& window) { return isSurfaceVisible(&window->window()); });
}

void ConversationCoordinator::setOnOverlayVisibilityChanged(std::function<void()> onOverlayVisibilityChanged)
{
    m_onOverlayVisibilityChanged = std::move(onOverlayVisibilityChanged);
}

// The order matters to routing, which takes the first match: the active overlay, then the main
// windows in the order they were made. An overlay still waiting for its capture is left out, since
// it has nothing to show yet.
std::vector<ConversationRouteSnapshot> ConversationCoordinator::routeSnapshots() const
{
    const bool applicationActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    std::vector<ConversationRouteSnapshot> snapshots;
    if (m_activeOverlay) {
        snapshots.push_back(routeSnapshot(m_activeOverlay->captureRouteID(),
            ConversationRouteSnapshot::SurfaceKind::overlay, m_activeOverlay->panel(), applicationActive));
    }
    for (const auto& window : m_mainWindows) {
        snapshots.push_back(routeSnapshot(window->captureRouteID(), ConversationRouteSnapshot::SurfaceKind::mainWindow,
            &window->window(), applicationActive));
    }
    return snapshots;
}

void ConversationCoordinator::startGlobalCapture()
{
    // A capture still waiting to replace a hidden conversation is abandoned for the new one.
    releaseCapturingOverlay();
    const ConversationCaptureRoute route = routeGlobalCapture(routeSnapshots());
    const auto* existing = std::get_if<ConversationCaptureRoutes::ExistingSurface>(&route);
    if (!existing) {
        startNewOverlayCapture();
        return;
    }
    // The route carries only an identifier, so it is matched back to its surface here, the overlay
    // first.
    if (m_activeOverlay && m_activeOverlay->captureRouteID() == existing->id) {
        startCapture(*m_activeOverlay);
        return;
    }
    const auto window = std::ranges::find_if(
        m_mainWindows, [existing](const auto& candidate) { return candidate->captureRouteID() == existing->id; });
    if (window != m_mainWindows.end())
        startCapture(**window);
    else
        startNewOverlayCapture();
}

// The presentation is noted before the capture starts, so the handlers find it however soon the
// capture ends. An existing session is extended rather than replaced.
void ConversationCoordinator::startCapture(OverlayPanelController& overlay)
{
    const std::shared_ptr<ChatViewModel> viewModel = overlay.viewModel();
    const bool hasSession = viewModel->state().session.has_value();
    const bool panelVisible = overlay.isPanelVisible();
    // The position is kept only for a visible panel that already holds a conversation.
    // showOnFailure records that the panel was visible; the failure handler presents the overlay
    // when it is false.
    m_pendingCapturePresentation.insert(overlay.captureRouteID(),
        OverlayPresentation {.preservePositionIfVisible = hasSession && panelVisible, .showOnFailure = panelVisible});
    viewModel->perform(ChatViewActions::CaptureScreenshot {.appendToCurrentSession = hasSession});
}

void ConversationCoordinator::startCapture(MainConversationWindowController& window)
{
    const std::shared_ptr<ChatViewModel> viewModel = window.viewModel();
    m_pendingCapturePresentation.insert(window.captureRouteID(), MainWindowPresentation {});
    viewModel->perform(
        ChatViewActions::CaptureScreenshot {.appendToCurrentSession = viewModel->state().session.has_value()});
}

// With a conversation in the active overlay, the capture runs in a second, hidden overlay that
// replaces the first only on success. Otherwise the active overlay holds nothing worth keeping and
// is replaced at once. An earlier capturing overlay must already be released, since the assignment
// here would delete it on the spot.
void ConversationCoordinator::startNewOverlayCapture()
{
    OverlayPanelController* overlay = nullptr;
    if (m_activeOverlay && m_activeOverlay->viewModel()->state().session) {
        // A cancelled or failed capture keeps the hidden conversation, its retention running on.
        m_capturingOverlay = makeOverlay(m_makeViewModel());
        overlay = m_capturingOverlay.get();
    } else {
        // The timer belongs to the overlay about to go; the new one gets its own when it is
        // dismissed.
        cancelOverlayRetention();
        if (m_activeOverlay) {
            m_activeOverlay->discard();
            releaseActiveOverlay();
        }
        overlay = &makeActiveOverlay(m_makeViewModel());
    }
    m_pendingCapturePresentation.insert(
        overlay->captureRouteID(), OverlayPresentation {.preservePositionIfVisible = false, .showOnFailure = false});
    // The panel is made and shown only when the capture ends.
    overlay->viewModel()->perform(ChatViewActions::CaptureScreenshot {.appendToCurrentSession = false});
}

// The returned reference holds until the active overlay is next released or replaced.
OverlayPanelController& ConversationCoordinator::makeActiveOverlay(std::shared_ptr<ChatViewModel> viewModel)
{
    if (m_activeOverlay)
        releaseActiveOverlay();
    m_activeOverlay = makeOverlay(std::move(viewModel));
    return *m_activeOverlay;
}

// Returns an overlay that is wired but not yet active; the caller decides which member owns it.
// The callbacks hold guarded pointers, as the overlay and its view model may outlive their place
// here.
std::unique_ptr<OverlayPanelController> ConversationCoordinator::makeOverlay(std::shared_ptr<ChatViewModel> viewModel)
{
    auto made = std::make_unique<OverlayPanelController>(std::move(viewModel), m_services);
    OverlayPanelController& overlay = *made;
    const QPointer<ConversationCoordinator> self(this);
    const QPointer<OverlayPanelController> surface(&overlay);
    // Passes the overlay along, so that a dismissal from one that is no longer active can be told
    // apart and ignored.
    overlay.onDismiss = [self, surface] {
        if (self && surface)
            self->handleOverlayDismissed(*surface);
    };
    overlay.onOpenInMainWindow = [self] {
        if (self)
            self->promoteOverlayToMainWindow();
    };
    overlay.onNewChat = [self] {
        if (self)
            self->startNewOverlayConversation();
    };
    overlay.onVisibilityChanged = [self] {
        const ConversationCoordinator* const coordinator = self;
        if (!coordinator)
            return;
        runCallback(coordinator->m_onOverlayVisibilityChanged);
    };
    configureCallbacks(overlay);
    return made;
}

// Needs an active overlay. Its pending presentation goes too, as the identifier will not be looked
// up again for this surface.
void ConversationCoordinator::releaseActiveOverlay()
{
    m_pendingCapturePresentation.remove(m_activeOverlay->captureRouteID());
    // It may be on the stack of the key press or click that led here.
    m_activeOverlay.release()->deleteLater();
}

// Does nothing when no capture is waiting, so callers need not check.
void ConversationCoordinator::releaseCapturingOverlay()
{
    if (!m_capturingOverlay)
        return;
    m_pendingCapturePresentation.remove(m_capturingOverlay->captureRouteID());
    m_capturingOverlay->discard();
    // Its view model may be reporting the capture's end.
    m_capturingOverlay.release()->deleteLater();
}

// The old overlay is released before the move: assigning over it would delete it at once instead
// of through deleteLater. The caller takes the new overlay's pending presentation itself.
void ConversationCoordinator::adoptCapturingOverlay()
{
    if (m_activeOverlay) {
        m_activeOverlay->discard();
        releaseActiveOverlay();
    }
    m_activeOverlay = std::move(m_capturingOverlay);
}

// Called only while an active overlay exists. The failure is shown in the kept conversation, so
// the user gets both back together.
void ConversationCoordinator::restoreKeptOverlay(OverlayPanelController& failed)
{
    // Copied out before the failed overlay is discarded.
    const std::optional<QString> error = failed.viewModel()->state().errorMessage;
    releaseCapturingOverlay();
    // The kept overlay is about to be visible, so its retention must not run on.
    cancelOverlayRetention();
    OverlayPanelController& kept = *m_activeOverlay;
    if (error)
        kept.viewModel()->showError(*error);
    kept.showPreservingFrame();
    updateActivationPolicy();
}

// Each callback names its overlay, because the same handlers serve the active and the capturing
// one and tell them apart by address.
void ConversationCoordinator::configureCallbacks(OverlayPanelController& overlay)
{
    const QPointer<ConversationCoordinator> self(this);
    const QPointer<OverlayPanelController> surface(&overlay);
    ChatViewModel& viewModel = *overlay.viewModel();
    viewModel.onCaptureCompleted = [self, surface](const ConversationSession& session) {
        if (self && surface)
            self->handleOverlayCaptureCompleted(*surface, session);
    };
    viewModel.onCaptureFailed = [self, surface] {
        if (self && surface)
            self->handleOverlayCaptureFailed(*surface);
    };
    viewModel.onCaptureCancelled = [self, surface] {
        if (self && surface)
            self->handleOverlayCaptureCancelled(*surface);
    };
    viewModel.onResponseFinished = [self, surface] {
        if (self && surface)
            self->handleOverlayAnswerFinished(*surface);
    };
}

// Replaces the capture callbacks an overlay may have set on the same view model: after a
// promotion, a capture still running ends in the window's handlers.
void ConversationCoordinator::configureCallbacks(MainConversationWindowController& window)
{
    const QPointer<ConversationCoordinator> self(this);
    const QPointer<MainConversationWindowController> surface(&window);
    ChatViewModel& viewModel = *window.viewModel();
    viewModel.onCaptureCompleted = [self, surface](const ConversationSession&) {
        if (self && surface)
            self->handleMainWindowCaptureCompleted(*surface);
    };
    // A dismissed capture leaves the window as a failed one does; the view model shows no error.
    const auto captureEnded = [self, surface] {
        if (self && surface)
            self->handleMainWindowCaptureFailed(*surface);
    };
    viewModel.onCaptureFailed = captureEnded;
    viewModel.onCaptureCancelled = captureEnded;
}

MainConversationWindowController& ConversationCoordinator::makeMainWindow(
    std::shared_ptr<ChatViewModel> viewModel, const std::optional<QRect>& initialFrame)
{
    const QPointer<ConversationCoordinator> self(this);
    auto controller = std::make_unique<MainConversationWindowController>(
        std::move(viewModel), initialFrame, m_services.screens,
        [self](MainConversationWindowController& window) {
            if (self)
                self->startCapture(window);
        },
        [self](MainConversationWindowController& closing) {
            ConversationCoordinator* const coordinator = self;
            if (!coordinator)
                return;
            // The identifier is read before the window is removed, and the policy is updated
            // after, so that the closing window no longer counts as a visible surface.
            coordinator->m_pendingCapturePresentation.remove(closing.captureRouteID());
            coordinator->removeMainWindow(closing);
            coordinator->updateActivationPolicy();
        });
    configureCallbacks(*controller);
    m_mainWindows.push_back(std::move(controller));
    // The reference is to the controller, not to the vector's element, so it stays valid when the
    // vector grows.
    return *m_mainWindows.back();
}

void ConversationCoordinator::removeMainWindow(MainConversationWindowController& window)
{
    std::erase_if(m_mainWindows, [&window](auto& candidate) {
        if (candidate.get() != &window)
            return false;
        // Closing runs inside the window's own handlers.
        candidate.release()->deleteLater();
        // The slot is empty by now, so erasing it deletes nothing.
        return true;
    });
}

// The place is a function rather than a rectangle because it may read the panel, which exists only
// after ensurePanel.
void ConversationCoordinator::presentOverlay(OverlayPanelController& overlay, const OverlayPlacement& place)
{
    overlay.ensurePanel();
    // Read before present, which makes the panel visible and would hide the difference between
    // moving and growing.
    const bool panelVisible = overlay.isPanelVisible();
    const QRect frame = place(overlay);
    activateApplication();
    // A panel already on screen moves there at once; a new one grows into place.
    overlay.present(frame, !panelVisible);
    overlay.focusComposer();
    updateActivationPolicy();
}

void ConversationCoordinator::presentMainWindow(MainConversationWindowController& window)
{
    activateApplication();
    m_services.windowActivator.bringToFront(window.window());
    window.focusComposer();
    updateActivationPolicy();
}

// An entry serves one capture: taking it out keeps it from deciding how a later one is shown.
// Empty when nothing was noted or it was dropped meanwhile.
std::optional<ConversationCoordinator::PendingCapturePresentation>
ConversationCoordinator::takePendingCapturePresentation(const OverlayPanelController& overlay)
{
    const auto entry = m_pendingCapturePresentation.constFind(overlay.captureRouteID());
    if (entry == m_pendingCapturePresentation.cend())
        return std::nullopt;
    // Copied first, as erasing the entry invalidates the iterator.
    PendingCapturePresentation presentation = *entry;
    m_pendingCapturePresentation.erase(entry);
    return presentation;
}

// The presentation is taken first, then a capturing overlay becomes the active one, and only then
// is the overlay compared with the active one. In another order a successful replacement would be
// turned away as a stranger.
void ConversationCoordinator::handleOverlayCaptureCompleted(
    OverlayPanelController& overlay, const ConversationSession& session)
{
    const std::optional<PendingCapturePresentation> entry = takePendingCapturePresentation(overlay);
    if (&overlay == m_capturingOverlay.get())
        adoptCapturingOverlay();
    cancelOverlayRetention();
    // Only the active overlay's view model reaches here: the others were discarded, promoted or
    // released with their callbacks.
    if (&overlay != m_activeOverlay.get())
        return;
    const auto* presentation = entry ? std::get_if<OverlayPresentation>(&*entry) : nullptr;
    // Without a noted presentation, a panel that is visible now keeps its place.
    const bool preservePosition = presentation ? presentation->preservePositionIfVisible : overlay.isPanelVisible();
    const std::optional<QPointF> anchor = session.anchorPoint;
    presentOverlay(overlay, [preservePosition, anchor](OverlayPanelController& shown) {
        // A visible panel that already held the conversation stays where it is.
        const TarnwickOverlayPanel* const panel = shown.panel();
        // Visibility is checked again: a panel hidden since the capture began is placed by the
        // anchor instead.
        return preservePosition && isSurfaceVisible(panel) ? panel->geometry() : shown.targetFrame(anchor);
    });
}

// A failed replacement gives way to the kept conversation. A new overlay is presented with its
// error, and one that was visible when the capture began stays as it is.
void ConversationCoordinator::handleOverlayCaptureFailed(OverlayPanelController& overlay)
{
    const std::optional<PendingCapturePresentation> entry = takePendingCapturePresentation(overlay);
    if (&overlay == m_capturingOverlay.get()) {
        if (m_activeOverlay) {
            restoreKeptOverlay(overlay);
            return;
        }
        // The kept conversation expired meanwhile: the new overlay shows the error.
        m_activeOverlay = std::move(m_capturingOverlay);
    }
    // No noted presentation counts as not new, so an overlay is not brought up for a capture whose
    // entry was dropped.
    const auto* presentation = entry ? std::get_if<OverlayPresentation>(&*entry) : nullptr;
    const bool newOverlay = presentation && !presentation->showOnFailure;
    // A visible overlay shows the error itself. A new one is shown with it too, so that a missing
    // or broken capture program never makes the shortcut do nothing at all.
    if (newOverlay && &overlay == m_activeOverlay.get())
        presentOverlay(overlay, [](OverlayPanelController& shown) { return shown.targetFrame(std::nullopt); });
    else
        updateActivationPolicy();
}

// A capturing overlay is released and the kept one stays hidden, its retention untouched. A new
// active overlay stays without being presented; the next global capture or showOverlay deals with
// it.
void ConversationCoordinator::handleOverlayCaptureCancelled(OverlayPanelController& overlay)
{
    m_pendingCapturePresentation.remove(overlay.captureRouteID());
    if (&overlay == m_capturingOverlay.get())
        releaseCapturingOverlay();
    updateActivationPolicy();
}

void ConversationCoordinator::handleMainWindowCaptureCompleted(MainConversationWindowController& window)
{
    m_pendingCapturePresentation.remove(window.captureRouteID());
    presentMainWindow(window);
}

// The window is not brought forward, unlike after a completed capture.
void ConversationCoordinator::handleMainWindowCaptureFailed(MainConversationWindowController& window)
{
    m_pendingCapturePresentation.remove(window.captureRouteID());
    updateActivationPolicy();
}

// A hidden conversation returns in its old frame, a visible one is placed anew, and an overlay
// without a session starts a new chat in the text frame.
void ConversationCoordinator::showOverlay()
{
    // The user wants the kept conversation back: the capture that would replace it is abandoned.
    releaseCapturingOverlay();
    const bool reshow = m_activeOverlay && !m_activeOverlay->isPanelVisible()
        && m_activeOverlay->viewModel()->state().session.has_value();
    cancelOverlayRetention();
    if (!m_activeOverlay)
        makeActiveOverlay(m_makeViewModel());
    OverlayPanelController& overlay = *m_activeOverlay;
    // Read before the new chat starts, which may itself create a session; the placement below
    // depends on the earlier state.
    const bool hadSession = overlay.viewModel()->state().session.has_value();
    if (!hadSession)
        overlay.viewModel()->perform(ChatViewActions::StartNewChat {});
    if (reshow) {
        overlay.showPreservingFrame();
        updateActivationPolicy();
        return;
    }
    presentOverlay(overlay, [hadSession](OverlayPanelController& shown) {
        return hadSession ? shown.targetFrame(std::nullopt) : shown.textSessionFrame(false);
    });
}

void ConversationCoordinator::hideOverlay()
{
    if (m_activeOverlay)
        m_activeOverlay->hide();
}

// Only the active overlay is retained: a discarded or promoted one that still reports a dismissal
// must not start a timer.
void ConversationCoordinator::handleOverlayDismissed(OverlayPanelController& overlay)
{
    if (&overlay != m_activeOverlay.get())
        return;
    scheduleOverlayRetention(overlay);
    updateActivationPolicy();
}

// Cancelling first means at most one retention is pending, and each dismissal starts the full
// delay again. It also clears the wait for an answer.
void ConversationCoordinator::scheduleOverlayRetention(OverlayPanelController& overlay)
{
    cancelOverlayRetention();
    const QPointer<ConversationCoordinator> self(this);
    const QPointer<OverlayPanelController> surface(&overlay);
    m_overlayRetentionToken = m_overlayRetentionScheduler->schedule(overlayRetentionDelay, [self, surface] {
        if (self && surface)
            self->handleOverlayRetentionExpired(*surface);
    });
}

void ConversationCoordinator::handleOverlayRetentionExpired(OverlayPanelController& overlay)
{
    // The overlay may have been replaced or shown again since the timer was set.
    if (&overlay != m_activeOverlay.get() || overlay.isPanelVisible())
        return;
    // It has run: nothing left to cancel.
    m_overlayRetentionToken.reset();
    // A running answer is not cut off. The flag makes its end start a fresh full delay, so the
    // user still has time to return to it.
    if (overlay.viewModel()->state().isResponding) {
        m_retentionAwaitsAnswer = true;
        return;
    }
    overlay.discard();
    releaseActiveOverlay();
    updateActivationPolicy();
    // Its answers' documents and images go once it is deleted: tens of megabytes in a long chat.
    QMetaObject::invokeMethod(this, &giveFreedMemoryBack, Qt::QueuedConnection);
}

// Acts only when retention already ran out during the answer; otherwise the timer from the
// dismissal is still the one that counts.
void ConversationCoordinator::handleOverlayAnswerFinished(OverlayPanelController& overlay)
{
    if (m_retentionAwaitsAnswer && &overlay == m_activeOverlay.get() && !overlay.isPanelVisible())
        scheduleOverlayRetention(overlay);
}

void ConversationCoordinator::cancelOverlayRetention()
{
    if (m_overlayRetentionToken)
        m_overlayRetentionToken->cancel();
    m_overlayRetentionToken.reset();
    // Without this, an overlay shown and hidden again could be given a new delay by an answer from
    // before.
    m_retentionAwaitsAnswer = false;
}

void ConversationCoordinator::startNewOverlayConversation()
{
    releaseCapturingOverlay();
    cancelOverlayRetention();
    if (!m_activeOverlay)
        makeActiveOverlay(m_makeViewModel());
    OverlayPanelController& overlay = *m_activeOverlay;
    // A capture begun for the previous conversation loses its noted presentation, so it cannot
    // decide how the new one is shown.
    m_pendingCapturePresentation.remove(overlay.captureRouteID());
    overlay.viewModel()->perform(ChatViewActions::StartNewChat {});
    presentOverlay(overlay, [](OverlayPanelController& shown) { return shown.textSessionFrame(true); });
}

void ConversationCoordinator::promoteOverlayToMainWindow()
{
    if (!m_activeOverlay)
        return;
    releaseCapturingOverlay();
    cancelOverlayRetention();
    // The detached value holds the view model and the frame, so both survive the release of the
    // overlay on the next line.
    OverlayPanelController::Detached detached = m_activeOverlay->detachForPromotion();
    releaseActiveOverlay();
    // The same view model, its conversation and any running answer or capture included.
    presentMainWindow(makeMainWindow(std::move(detached.viewModel), detached.frame));
}

void ConversationCoordinator::loadPreviewMainWindow()
{
    std::shared_ptr<ChatViewModel> viewModel = m_makeViewModel();
    viewModel->loadPreviewSession();
    presentMainWindow(makeMainWindow(
        std::move(viewModel), ConversationCoordinatorPlacement::previewMainWindowFrame(m_services.screens)));
}

void ConversationCoordinator::loadPreviewOverlay()
{
    std::shared_ptr<ChatViewModel> viewModel = m_makeViewModel();
    // Loaded before the overlay is made, so that the session's anchor can be read below for
    // placing the panel.
    viewModel->loadPreviewSession();
    OverlayPanelController& overlay = makeActiveOverlay(std::move(viewModel));
    const std::optional<ConversationSession>& session = overlay.viewModel()->state().session;
    const std::optional<QPointF> anchor = session ? session->anchorPoint : std::nullopt;
    presentOverlay(overlay, [anchor](OverlayPanelController& shown) { return shown.targetFrame(anchor); });
}

// Set before a surface is shown. updateActivationPolicy would not do here: with nothing visible
// yet it would choose accessory.
void ConversationCoordinator::activateApplication()
{
    m_services.activationPolicy.setActivationPolicy(ActivationPolicy::regular);
}

// Derived from what is visible at the time of the call, so it belongs after a surface has been
// shown, hidden or removed.
void ConversationCoordinator::updateActivationPolicy()
{
    m_services.activationPolicy.setActivationPolicy(
        hasVisibleSurfaces() ? ActivationPolicy::regular : ActivationPolicy::accessory);
}

} // namespace tarnwick
