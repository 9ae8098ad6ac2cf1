#pragma once

#include "conversation/coordinator/ConversationCoordinating.h"

namespace tarnwick {

// Stands in for the conversation surfaces while they are not part of the build: nothing is ever
// shown, and the first request says so once on standard error.
class StandInConversationCoordinator final : public ConversationCoordinating {
public:
    void startGlobalCapture() override { sayUnavailable(); }
    void showOverlay() override { sayUnavailable(); }
    void hideOverlay() override { }
    bool isOverlayVisible() const override { return false; }
    bool hasVisibleSurfaces() const override { return false; }
    void loadPreviewMainWindow() override { sayUnavailable(); }
    void loadPreviewOverlay() override { sayUnavailable(); }
    void setOnOverlayVisibilityChanged(std::function<void()>) override { }

private:
    void sayUnavailable();

    bool m_said = false;
};

} // namespace tarnwick
