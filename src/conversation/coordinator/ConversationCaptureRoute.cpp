/*
 * Picks the surface that receives a global capture by searching the snapshots twice, so a key
 * surface late in the list still wins over a visible overlay ahead of it.
 */
#include "conversation/coordinator/ConversationCaptureRoute.h"

#include <algorithm>

namespace tarnwick {

ConversationCaptureRoute routeGlobalCapture(const std::vector<ConversationRouteSnapshot>& snapshots)
{
    // Being key is not enough: a hidden surface still marked key is passed over.
    const auto key = std::ranges::find_if(
        snapshots, [](const ConversationRouteSnapshot& surface) { return surface.isVisible && surface.isKeyWindow; });
    if (key != snapshots.end())
        return ConversationCaptureRoutes::ExistingSurface {key->id};
    const auto overlay = std::ranges::find_if(snapshots, [](const ConversationRouteSnapshot& surface) {
        return surface.kind == ConversationRouteSnapshot::SurfaceKind::overlay && surface.isVisible;
    });
    if (overlay != snapshots.end())
        return ConversationCaptureRoutes::ExistingSurface {overlay->id};
    // Also the answer for an empty list, or for a hidden overlay beside a main window that is not
    // key.
    return ConversationCaptureRoutes::NewOverlay {};
}

} // namespace tarnwick
