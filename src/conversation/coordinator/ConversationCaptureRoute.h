#pragma once

#include "conversation/placement/ConversationRouteSnapshot.h"

#include <QString>

#include <variant>
#include <vector>

namespace tarnwick {

// Where a global capture goes.
namespace ConversationCaptureRoutes {

struct ExistingSurface {
    QString id; // the capture route identifier of the receiving surface
    friend bool operator==(const ExistingSurface&, const ExistingSurface&) = default;
};
struct NewOverlay {
    friend bool operator==(const NewOverlay&, const NewOverlay&) = default;
};

} // namespace ConversationCaptureRoutes

using ConversationCaptureRoute
    = std::variant<ConversationCaptureRoutes::ExistingSurface, ConversationCaptureRoutes::NewOverlay>;

// Over the snapshots in order: the first visible key surface, else the first visible overlay, else
// a new overlay. A visible main window that is not key never receives a global capture.
ConversationCaptureRoute routeGlobalCapture(const std::vector<ConversationRouteSnapshot>& snapshots);

} // namespace tarnwick
