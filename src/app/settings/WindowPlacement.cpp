/*
 * Places and sizes a window within a screen's available area.
 */
#include "app/settings/WindowPlacement.h"

#include <algorithm>

namespace tarnwick {

QPoint centredWindowPosition(const QRect& frame, const QRect& available)
{
    QRect placed = frame;
    placed.moveCenter(available.center());
    // A frame larger than the area keeps its top-left corner visible and overflows right and down.
    return {std::max(placed.left(), available.left()), std::max(placed.top(), available.top())};
}

QSize fittedWindowSize(const QSize& preferred, const QSize& minimum, const QMargins& frame, const QRect& available)
{
    const QSize room = available.size().shrunkBy(frame);
    // The minimum wins: preferred 700, room 500 and minimum 600 give 600.
    return preferred.boundedTo(room).expandedTo(minimum);
}

} // namespace tarnwick
