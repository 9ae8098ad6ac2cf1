#pragma once

#include <QString>

class QWidget;

namespace tarnwick {

// One conversation surface as capture routing sees it.
struct ConversationRouteSnapshot {
    enum class SurfaceKind { overlay, mainWindow };

    QString id; // the surface's capture route identifier
    SurfaceKind kind = SurfaceKind::overlay;
    bool isVisible = false;
    bool isKeyWindow = false;

    friend bool operator==(const ConversationRouteSnapshot&, const ConversationRouteSnapshot&) = default;
};

// Shown and not minimised: Qt reports a minimised window as visible. False without a window.
bool isSurfaceVisible(const QWidget* window);

// The snapshot of a surface whose window may not exist yet (an overlay before its panel is made).
// Key means the application is active and the window is its active window.
ConversationRouteSnapshot routeSnapshot(
    QString id, ConversationRouteSnapshot::SurfaceKind kind, const QWidget* window, bool applicationActive);

} // namespace tarnwick
