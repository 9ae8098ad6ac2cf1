#pragma once

#include <functional>

namespace tarnwick {

// What the application shell asks of the owner of the conversation surfaces.
class ConversationCoordinating {
public:
    virtual ~ConversationCoordinating() = default;

    // The capture shortcut's and the capture menu item's entry: routes a new capture.
    virtual void startGlobalCapture() = 0;
    // The Quick Chat entries.
    virtual void showOverlay() = 0;
    virtual void hideOverlay() = 0;
    // Whether the Quick Chat overlay exists and its panel is visible.
    virtual bool isOverlayVisible() const = 0;
    // Whether the overlay or any main window is visible.
    virtual bool hasVisibleSurfaces() const = 0;
    // The developer preview surfaces, opened once at launch.
    virtual void loadPreviewMainWindow() = 0;
    virtual void loadPreviewOverlay() = 0;
    // Called whenever the overlay's panel is shown or hidden, however that happened.
    virtual void setOnOverlayVisibilityChanged(std::function<void()> onOverlayVisibilityChanged) = 0;
};

} // namespace tarnwick
