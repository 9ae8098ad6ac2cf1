/*
 * Computes two frames without touching any window; an absent screen goes through visibleFrameOf,
 * so the fallback rectangle stands in for it.
 */
#include "conversation/placement/ConversationCoordinatorPlacement.h"

#include "conversation/placement/OverlayPanelPlacement.h"
#include "conversation/placement/SurfacePlacement.h"

#include <QtMath>

#include <algorithm>

namespace tarnwick::ConversationCoordinatorPlacement {

QRect textSessionFrame(const ScreenProviding& screens, const QRect& panelFrame, bool preservingCurrentScreen)
{
    const std::optional<ScreenGeometry> screen
        = OverlayPanelPlacement::textSessionScreen(screens, panelFrame, preservingCurrentScreen);
    return OverlayPanelPlacement::bottomCentreFrame(panelFrame.size(), SurfacePlacement::visibleFrameOf(screen));
}

QRect previewMainWindowFrame(const ScreenProviding& screens)
{
    const QRect visibleFrame = SurfacePlacement::visibleFrameOf(screens.mainScreen());
    // The margin of 48 is applied after the minimum and wins over it: a visible frame of 1440 by
    // 900 gives 806 by 852, since the least height of 860 exceeds 900 - 48.
    const QSize size(std::min(std::max(qRound(0.56 * visibleFrame.width()), 760), visibleFrame.width() - 48),
        std::min(std::max(qRound(0.82 * visibleFrame.height()), 860), visibleFrame.height() - 48));
    return {SurfacePlacement::originCentredOn(QRectF(visibleFrame).center(), size), size};
}

} // namespace tarnwick::ConversationCoordinatorPlacement
