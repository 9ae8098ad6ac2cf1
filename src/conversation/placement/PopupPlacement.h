#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tarnwick {

// Where pop-ups (menus) open next to what opened them, in global coordinates.
namespace PopupPlacement {

// The gap between a button and the menu it opens.
inline constexpr int buttonGap = 2;

// The top left corner of a pop-up of `size`: `below` when the pop-up fits under it inside
// `available`; else `gap` above `anchor` when it fits there; else on the side with more room.
// Always moved inside `available`, the top and left edges winning where it is larger.
QPoint position(QPoint below, QSize size, const QRect& anchor, int gap, const QRect& available);

// The available area of the screen that shows the widget's centre.
QRect availableAround(const QWidget& widget);

// The widget's rectangle in global coordinates.
QRect globalRect(const QWidget& widget);

} // namespace PopupPlacement

} // namespace tarnwick
