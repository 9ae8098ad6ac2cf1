/*
 * Picks a screen for the overlay panel and computes its frame there, keeping nothing between
 * calls. Target frames share one sequence: the height is fitted first, the origin is derived from
 * the fitted size, and the result is clamped.
 */
#include "conversation/placement/OverlayPanelPlacement.h"

#include <QtMath>

#include <algorithm>

namespace tarnwick::OverlayPanelPlacement {

std::optional<ScreenGeometry> screen(const ScreenProviding& screens, const std::optional<QPointF>& point)
{
    return SurfacePlacement::screenContaining(screens.screens(), point);
}

QSize fittedSize(QSize panelSize, const QRect& visibleFrame)
{
    // Only the height adapts. A visible height of 600 leaves 576, so a panel 700 high becomes 576
    // high; a visible height of 300 leaves 276, and the minimum of 360 wins.
    const int room = visibleFrame.height() - 2 * edgeInset;
    return {panelSize.width(), std::max(std::min(panelSize.height(), room), minimumPanelSize.height())};
}

QRect targetFrame(const ScreenProviding& screens, QSize panelSize, const std::optional<QPointF>& anchor)
{
    std::optional<ScreenGeometry> target = screen(screens, anchor);
    if (!target)
        target = screen(screens, screens.pointerPosition());
    if (!target)
        target = screens.mainScreen();
    const QRect visibleFrame = SurfacePlacement::visibleFrameOf(target);
    if (!anchor)
        return bottomCentreFrame(panelSize, visibleFrame);
    // An anchor outside every screen still sets the centre; the clamp then pulls the panel into
    // the screen chosen by pointer or main screen.
    const QSize size = fittedSize(panelSize, visibleFrame);
    return clampedFrame(SurfacePlacement::originCentredOn(*anchor, size), size, visibleFrame);
}

std::optional<ScreenGeometry> textSessionScreen(
    const ScreenProviding& screens, const QRect& panelFrame, bool preservingCurrentScreen)
{
    if (preservingCurrentScreen) {
        if (std::optional<ScreenGeometry> current = screen(screens, QRectF(panelFrame).center()))
            return current;
    }
    if (std::optional<ScreenGeometry> underPointer = screen(screens, screens.pointerPosition()))
        return underPointer;
    return screens.mainScreen();
}

QRect bottomCentreFrame(QSize panelSize, const QRect& visibleFrame)
{
    const QSize size = fittedSize(panelSize, visibleFrame);
    const QPoint origin(SurfacePlacement::originCentredOn(QRectF(visibleFrame).center(), size).x(),
        visibleFrame.y() + visibleFrame.height() - size.height() - edgeInset);
    return clampedFrame(origin, size, visibleFrame);
}

QRect presentationStartFrame(const QRect& targetFrame)
{
    // For a target of 390 by 470 the insets are 9.75 and 11.75, rounded to 10 and 12, so the start
    // is 370 by 446.
    const int horizontal = qRound(targetFrame.width() * 0.025);
    const int vertical = qRound(targetFrame.height() * 0.025);
    return targetFrame.adjusted(horizontal, vertical, -horizontal, -vertical);
}

} // namespace tarnwick::OverlayPanelPlacement
