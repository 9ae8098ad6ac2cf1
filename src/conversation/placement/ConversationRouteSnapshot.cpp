/*
 * Copies a window's state at the moment of the call into a plain value, which does not follow
 * later changes of the window.
 */
#include "conversation/placement/ConversationRouteSnapshot.h"

#include <QWidget>

namespace tarnwick {

bool isSurfaceVisible(const QWidget* window)
{
    return window != nullptr && window->isVisible() && !window->isMinimized();
}

ConversationRouteSnapshot routeSnapshot(
    QString id, ConversationRouteSnapshot::SurfaceKind kind, const QWidget* window, bool applicationActive)
{
    // The null test comes before isActiveWindow because a missing window is allowed here.
    return {std::move(id), kind, isSurfaceVisible(window),
        applicationActive && window != nullptr && window->isActiveWindow()};
}

} // namespace tarnwick
