#include "app/TrayMenuPlacement.h"

#include <algorithm>

namespace tarnwick {

QPoint trayMenuPosition(const QRect& item, const QSize& menu, const QRect& available)
{
    const bool fitsBelow = item.bottom() + 1 + menu.height() <= available.bottom() + 1;
    const int y = fitsBelow ? item.bottom() + 1 : item.top() - menu.height();
    const int x = std::max(available.left(), std::min(item.left(), available.right() + 1 - menu.width()));
    return {x, std::max(available.top(), y)};
}

} // namespace tarnwick
