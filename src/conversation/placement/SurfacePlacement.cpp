/*
 * Holds the geometry that the placements build on: finding a screen by point, centring a size and
 * clamping a frame. Right and bottom edges are computed as position plus size, since
 * QRect::right() and QRect::bottom() are one less.
 */
#include "conversation/placement/SurfacePlacement.h"

#include <QtMath>

#include <algorithm>

namespace tarnwick::SurfacePlacement {

QRect visibleFrameOf(const std::optional<ScreenGeometry>& screen)
{
    return screen ? screen->visibleFrame : fallbackVisibleFrame;
}

bool containsPoint(const QRect& rect, QPointF point)
{
    return point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y()
        && point.y() < rect.y() + rect.height();
}

std::optional<ScreenGeometry> screenContaining(
    const std::vector<ScreenGeometry>& screens, const std::optional<QPointF>& point)
{
    if (!point)
        return std::nullopt;
    const auto owner = std::ranges::find_if(
        screens, [&point](const ScreenGeometry& screen) { return containsPoint(screen.frame, *point); });
    if (owner == screens.end())
        return std::nullopt;
    // Returned as a copy, so the result does not depend on the caller's list staying alive.
    return *owner;
}

QRect clampedFrame(QPoint origin, QSize size, const QRect& visibleFrame)
{
    const QRect& v = visibleFrame;
    // The bound applied last wins when both cannot hold.
    const int x = std::min(std::max(origin.x(), v.x() + edgeInset), v.x() + v.width() - size.width() - edgeInset);
    // A surface 360 high in a visible frame from 0 to 300 is first moved to -72, then to 12, so
    // its top stays inside.
    const int y = std::max(std::min(origin.y(), v.y() + v.height() - size.height() - edgeInset), v.y() + edgeInset);
    return {QPoint(x, y), size};
}

QPoint originCentredOn(QPointF centre, QSize size)
{
    // Dividing by 2.0 keeps the half, and flooring rounds the same way at negative coordinates:
    // centre 0 and width 5 give -3.
    return {qFloor(centre.x() - size.width() / 2.0), qFloor(centre.y() - size.height() / 2.0)};
}

} // namespace tarnwick::SurfacePlacement
