#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace tarnwick {

// Where a window's frame goes to sit centred in `available`; on a smaller screen its top left
// corner stays inside, so the title bar can still be reached.
QPoint centredWindowPosition(const QRect& frame, const QRect& available);

// The size a window opens at: `preferred`, made smaller where its frame (`frame` being the window
// manager's margins around it) would not fit into `available`, but never below `minimum`.
QSize fittedWindowSize(const QSize& preferred, const QSize& minimum, const QMargins& frame, const QRect& available);

} // namespace tarnwick
