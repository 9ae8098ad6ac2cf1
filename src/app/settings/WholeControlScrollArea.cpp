#include "app/settings/WholeControlScrollArea.h"

namespace tarnwick {

WholeControlScrollArea::WholeControlScrollArea(QWidget* parent) : QScrollArea(parent)
{
}

bool WholeControlScrollArea::focusNextPrevChild(bool next)
{
    if (!QScrollArea::focusNextPrevChild(next))
        return false;
    QWidget* const focused = focusWidget();
    if (focused && widget() && widget()->isAncestorOf(focused)) {
        // A point half-way across, with margins that reach to either edge: all of the control.
        const QSize size = focused->size();
        const QPoint middle = focused->mapTo(widget(), QPoint(size.width() / 2, size.height() / 2));
        ensureVisible(middle.x(), middle.y(), size.width() - size.width() / 2, size.height() - size.height() / 2);
    }
    return true;
}

} // namespace tarnwick
