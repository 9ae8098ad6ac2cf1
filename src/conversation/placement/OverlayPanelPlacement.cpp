#include "conversation/placement/OverlayPanelPlacement.h"

#include <QtMath>

namespace tarnwick::OverlayPanelPlacement {

std::optional<ScreenGeometry> screen(const ScreenProviding& screens, const std::optional<QPointF>& point)
{
    return SurfacePlacement::screenContaining(screens.screens(), point);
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
    return clampedFrame(SurfacePlacement::originCentredOn(*anchor, panelSize), panelSize, visibleFrame);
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
    const QPoint origin(SurfacePlacement::originCentredOn(QRectF(visibleFrame).center(), panelSize).x(),
        visibleFrame.y() + visibleFrame.height() - panelSize.height() - edgeInset);
    return clampedFrame(origin, panelSize, visibleFrame);
}

QRect presentationStartFrame(const QRect& targetFrame)
{
    const int horizontal = qRound(targetFrame.width() * 0.025);
    const int vertical = qRound(targetFrame.height() * 0.025);
    return targetFrame.adjusted(horizontal, vertical, -horizontal, -vertical);
}

} // namespace tarnwick::OverlayPanelPlacement
