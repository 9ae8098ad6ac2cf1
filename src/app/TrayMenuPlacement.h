#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tarnwick {

// Where the tray menu's top left corner goes: just below the tray item, its left edge on the
// item's, or just above the item when the panel sits at the bottom of the screen; always inside
// `available`.
QPoint trayMenuPosition(const QRect& item, const QSize& menu, const QRect& available);

} // namespace tarnwick
