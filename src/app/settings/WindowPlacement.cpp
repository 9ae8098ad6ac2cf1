#include "app/settings/WindowPlacement.h"

#include <algorithm>

namespace tarnwick {

QPoint centredWindowPosition(const QRect& frame, const QRect& available)
{
    QRect placed = frame;
    placed.moveCenter(available.center());
    return {std::max(placed.left(), available.left()), std::max(placed.top(), available.top())};
}

} // namespace tarnwick
