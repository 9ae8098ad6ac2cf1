#pragma once

#include <QPoint>
#include <QRect>

namespace tarnwick {

// Where a window's frame goes to sit centred in `available`; on a smaller screen its top left
// corner stays inside, so the title bar can still be reached.
QPoint centredWindowPosition(const QRect& frame, const QRect& available);

} // namespace tarnwick
