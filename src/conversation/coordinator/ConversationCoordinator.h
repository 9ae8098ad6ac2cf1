#pragma once

#include "conversation/coordinator/ConversationCaptureRoute.h"
#include "conversation/coordinator/ConversationCoordinating.h"
#include "conversation/coordinator/OverlayRetentionScheduling.h"
#include "conversation/placement/SurfaceServices.h"
#include "model/AppConfig.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tarnwick {

class ChatViewModel;
struct ConversationSession;
class MainConversationWindowController;
class OverlayPanelController;
class TarnwickSettingsStore;

// Owns every conversation surface: at most one Quick Chat overlay and any number of main windows,
// each showing one view model. Routes global captures, shows, hides, renews and promotes the
// overlay, keeps a dismissed overlay with its conversation for a while, presents a surface when
// its capture ends, and keeps the activation policy regular exactly while a surface is visible.
// GUI thread only. Every closure it hands out holds it, and the surface it is for, weakly.
class ConversationCoordinator final : public QObject, public ConversationCoordinating {
    Q_OBJECT

public:
    using ViewModelFactory = std::function<std::shared_ptr<ChatViewModel>()>;

    // How long a dismissed overlay keeps its conversation, in seconds.
    static constexpr double overlayRetentionDelay = 180.0;

    // View models over a configuration loaded afresh for each, the store, the shared account
    // service and the default screenshot and attachment services.
    static ViewModelFactory defaultViewModelFactory(
        std::function<AppConfig()> configProvider, TarnwickSettingsStore& settingsStore);

    // Without a scheduler the event loop's timers time the retention.
    ConversationCoordinator(ViewModelFactory makeViewModel, SurfaceServices services,
        std::shared_ptr<OverlayRetentionScheduling> overlayRetentionScheduler = nullptr);
    ~ConversationCoordinator() override;

    void startGlobalCapture() override;
    void showOverlay() override;
    void hideOverlay() override;
    bool isOverlayVisible() const override;
    bool hasVisibleSurfaces() const override;
    void loadPreviewMainWindow() override;
    void loadPreviewOverlay() override;
    void setOnOverlayVisibilityChanged(std::function<void()> onOverlayVisibilityChanged) override;

    // The Quick Chat overlay, visible or kept hidden; none without one.
    OverlayPanelController* activeOverlay() const { return m_activeOverlay.get(); }
    // A new overlay whose capture runs while the active one keeps a hidden conversation; none
    // otherwise.
    OverlayPanelController* capturingOverlay() const { return m_capturingOverlay.get(); }
    // In the order they were made.
    std::vector<MainConversationWindowController*> mainWindows() const;

    // The overlay's New Chat and Open in Main Window.
    void startNewOverlayConversation();
    void promoteOverlayToMainWindow();

    // What capture routing sees: the overlay first, then the main windows in order.
    std::vector<ConversationRouteSnapshot> routeSnapshots() const;

private:
    struct OverlayPresentation {
        // On success, a visible panel stays where it is.
        bool preservePositionIfVisible = false;
        // On failure, a visible panel stays and shows the error; a new overlay is shown with it.
        bool showOnFailure = false;
    };
    struct MainWindowPresentation { };
    using PendingCapturePresentation = std::variant<OverlayPresentation, MainWindowPresentation>;

    void startCapture(OverlayPanelController& overlay);
    void startCapture(MainConversationWindowController& window);
    void startNewOverlayCapture();
    std::unique_ptr<OverlayPanelController> makeOverlay(std::shared_ptr<ChatViewModel> viewModel);
    OverlayPanelController& makeActiveOverlay(std::shared_ptr<ChatViewModel> viewModel);
    void configureCallbacks(OverlayPanelController& overlay);
    void configureCallbacks(MainConversationWindowController& window);
    MainConversationWindowController& makeMainWindow(
        std::shared_ptr<ChatViewModel> viewModel, const std::optional<QRect>& initialFrame);
    void removeMainWindow(MainConversationWindowController& window);
    // The frame for the overlay's panel, which exists by then.
    using OverlayPlacement = std::function<QRect(OverlayPanelController& overlay)>;
    // Shows the overlay at the frame `place` gives, in front with its composer focused.
    void presentOverlay(OverlayPanelController& overlay, const OverlayPlacement& place);
    void presentMainWindow(MainConversationWindowController& window);
    void releaseActiveOverlay();
    // Abandons the capture meant to replace a hidden conversation, if one is running.
    void releaseCapturingOverlay();
    // The capturing overlay replaces a conversation kept hidden, now that it has a screenshot.
    void adoptCapturingOverlay();
    // The conversation kept hidden comes back with the error of the capture that could not replace it.
    void restoreKeptOverlay(OverlayPanelController& failed);

    std::optional<PendingCapturePresentation> takePendingCapturePresentation(const OverlayPanelController& overlay);
    void handleOverlayDismissed(OverlayPanelController& overlay);
    void handleOverlayCaptureCompleted(OverlayPanelController& overlay, const ConversationSession& session);
    void handleOverlayCaptureFailed(OverlayPanelController& overlay);
    void handleOverlayCaptureCancelled(OverlayPanelController& overlay);
    void handleMainWindowCaptureCompleted(MainConversationWindowController& window);
    void handleMainWindowCaptureFailed(MainConversationWindowController& window);
    void handleOverlayRetentionExpired(OverlayPanelController& overlay);
    void handleOverlayAnswerFinished(OverlayPanelController& overlay);

    void scheduleOverlayRetention(OverlayPanelController& overlay);
    void cancelOverlayRetention();
    void activateApplication();
    void updateActivationPolicy();

    ViewModelFactory m_makeViewModel;
    const SurfaceServices m_services;
    std::shared_ptr<OverlayRetentionScheduling> m_overlayRetentionScheduler;
    std::unique_ptr<OverlayPanelController> m_activeOverlay;
    // A new overlay whose capture runs while the active one keeps a hidden conversation: that one
    // is discarded only once the capture has a screenshot.
    std::unique_ptr<OverlayPanelController> m_capturingOverlay;
    std::vector<std::unique_ptr<MainConversationWindowController>> m_mainWindows;
    QHash<QString, PendingCapturePresentation> m_pendingCapturePresentation;
    std::unique_ptr<OverlayRetentionToken> m_overlayRetentionToken;
    // The retention ran out while an answer streamed: it starts again when the answer ends.
    bool m_retentionAwaitsAnswer = false;
    std::function<void()> m_onOverlayVisibilityChanged;
};

} // namespace tarnwick
