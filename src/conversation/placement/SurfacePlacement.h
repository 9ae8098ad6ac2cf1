#pragma once

#include "conversation/placement/ScreenGeometry.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

namespace tarnwick {

// Rules shared by the placement of every conversation surface, in Qt's coordinates (origin at the
// top left, y growing downwards).
namespace SurfacePlacement {

// The margin kept between a surface and every edge of the visible frame of its screen.
inline constexpr int edgeInset = 12;

// Where surfaces go when no screen is available.
inline constexpr QRect fallbackVisibleFrame {0, 0, 1440, 900};

// The screen's visible frame, or the fallback without a screen.
QRect visibleFrameOf(const std::optional<ScreenGeometry>& screen);

// Whether the rectangle holds the point, its right and bottom edges excluded, so that a point on
// the seam of two screens belongs to one of them.
bool containsPoint(const QRect& rect, QPointF point);

// The first screen, in the given order, whose frame contains the point; none for no point.
std::optional<ScreenGeometry> screenContaining(
    const std::vector<ScreenGeometry>& screens, const std::optional<QPointF>& point);

// A frame of the given size kept `edgeInset` inside the visible frame. Where the visible frame is
// too small, the right and the top edge win: the surface overflows to the left and at the bottom,
// and its title area stays reachable.
QRect clampedFrame(QPoint origin, QSize size, const QRect& visibleFrame);

// The origin that centres a rectangle of the given size on a point; halves round down.
QPoint originCentredOn(QPointF centre, QSize size);

} // namespace SurfacePlacement

} // namespace tarnwick
