/*
 * Chooses a pop-up's corner by plain arithmetic on global rectangles, with two helpers that derive
 * such rectangles from a widget.
 */
#include "conversation/placement/PopupPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tarnwick::PopupPlacement {

QPoint position(QPoint below, QSize size, const QRect& anchor, int gap, const QRect& available)
{
    // Edges are y plus height because QRect::bottom() lies one pixel short of that.
    const int availableBottom = available.y() + available.height();
    const int above = anchor.y() - gap - size.height();
    const bool fitsBelow = below.y() + size.height() <= availableBottom;
    const bool fitsAbove = above >= available.y();
    const bool belowHasMoreRoom = availableBottom - below.y() >= anchor.y() - gap - available.y();
    // With 0 to 900 available, below at 850, a height of 200, the anchor at 820 and a gap of 2,
    // the pop-up would end at 1050, so it goes to 618.
    const int y = fitsBelow || (!fitsAbove && belowHasMoreRoom) ? below.y() : above;
    const int right = available.x() + available.width();
    return {std::max(std::min(below.x(), right - size.width()), available.x()),
        std::max(std::min(y, availableBottom - size.height()), available.y())};
}

QRect availableAround(const QWidget& widget)
{
    const QScreen* screen = QGuiApplication::screenAt(globalRect(widget).center());
    // A centre off every screen has no screen of its own, so the widget's associated one is used.
    if (!screen)
        screen = widget.screen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect globalRect(const QWidget& widget)
{
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

} // namespace tarnwick::PopupPlacement
