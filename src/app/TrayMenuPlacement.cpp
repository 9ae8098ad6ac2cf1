/*
 * Places the tray menu by passing the item's rectangle to the shared popup placement.
 */
#include "app/TrayMenuPlacement.h"

#include "conversation/placement/PopupPlacement.h"

namespace tarnwick {

QPoint trayMenuPosition(const QRect& item, const QSize& menu, const QRect& available)
{
    // QRect::bottom() is the last row inside: an item at top 0 with height 24 has bottom 23, so
    // the menu is asked for at 24.
    return PopupPlacement::position(QPoint(item.left(), item.bottom() + 1), menu, item, 0, available);
}

} // namespace tarnwick
