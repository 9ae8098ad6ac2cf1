#pragma once

#include "conversation/placement/ScreenProviding.h"

#include <QRect>

namespace tarnwick {

// The placements the conversation coordinator decides itself.
namespace ConversationCoordinatorPlacement {

// The overlay's frame for a conversation without a screenshot: bottom centre of the text-session
// screen (see OverlayPanelPlacement::textSessionScreen) at the panel's current size.
QRect textSessionFrame(const ScreenProviding& screens, const QRect& panelFrame, bool preservingCurrentScreen);

// The developer preview window: 56 % of the main screen's visible width (at least 760) and 82 % of
// its height (at least 860), never closer than 24 to its edges, centred on it.
QRect previewMainWindowFrame(const ScreenProviding& screens);

} // namespace ConversationCoordinatorPlacement

} // namespace tarnwick
