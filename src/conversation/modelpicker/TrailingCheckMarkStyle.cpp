/*
 * Draws menu items through the base style as if they were unchecked and then paints its own check
 * mark at the right edge. sizeFromContents widens checkable items to leave space for that mark, so
 * it and drawControl must agree on which items qualify, which isCheckable decides for both. Other
 * controls pass through unchanged, apart from a minimum for the menu margins.
 */
#include "conversation/modelpicker/TrailingCheckMarkStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace tarnwick {

namespace {

constexpr qreal checkMarkSize = 10;
// Between the text and the mark, and between the mark and the item's edge.
constexpr int checkMarkSpacing = 12;
constexpr int checkMarkInset = 10;
constexpr int menuPadding = 4;

// Leaves out separators, submenus and other special items, which the base style draws alone.
bool isCheckable(const QStyleOptionMenuItem& item)
{
    return item.checkType != QStyleOptionMenuItem::NotCheckable && item.menuItemType == QStyleOptionMenuItem::Normal;
}

void paintCheckMark(QPainter& painter, const QRect& itemRect, const QColor& colour)
{
    // In an item whose right() is 199 the box runs from x 179 to 189, leaving the inset of 10 on
    // its right.
    const QRectF box(itemRect.right() - checkMarkInset - checkMarkSize, itemRect.center().y() - checkMarkSize / 2 + 0.5,
        checkMarkSize, checkMarkSize);
    QPainterPath mark;
    // Three points make the mark: from the left edge just below the middle, down to the low
    // corner, then up to the right edge near the top.
    mark.moveTo(box.left(), box.top() + box.height() * 0.55);
    mark.lineTo(box.left() + box.width() * 0.38, box.bottom() - box.height() * 0.1);
    mark.lineTo(box.right(), box.top() + box.height() * 0.12);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mark);
    painter.restore();
}

} // namespace

// Over a copy of the application's style (the proxy owns its base), not over the desktop's default.
TrailingCheckMarkStyle::TrailingCheckMarkStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    // Makes the application object the owner, so the style is deleted along with it.
    setParent(QCoreApplication::instance());
}

TrailingCheckMarkStyle& TrailingCheckMarkStyle::shared()
{
    // Created on first use, since the constructor reads the application's style and so needs a
    // running QApplication.
    static TrailingCheckMarkStyle* style = new TrailingCheckMarkStyle;
    return *style;
}

void TrailingCheckMarkStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || !isCheckable(*item)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The option is const and belongs to the caller, so the check is cleared in a copy. Its
    // checkType stays, so the base style still lays the item out as a checkable one.
    QStyleOptionMenuItem unmarked(*item);
    unmarked.checked = false;
    QProxyStyle::drawControl(element, &unmarked, painter, widget);
    if (!item->checked)
        return;
    // A disabled item keeps the disabled text colour even when it is selected; only an enabled one
    // takes the highlighted text colour.
    const bool selected = item->state.testFlag(State_Selected) && item->state.testFlag(State_Enabled);
    const QPalette::ColorGroup group = item->state.testFlag(State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    paintCheckMark(
        *painter, item->rect, item->palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
}

QSize TrailingCheckMarkStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contentsSize, const QWidget* widget) const
{
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Adds 12 + 10 = 22 pixels whether or not the item is checked, so the menu keeps its width
    // when the selection changes.
    if (type == CT_MenuItem && item && isCheckable(*item))
        size.rwidth() += checkMarkSpacing + static_cast<int>(checkMarkSize);
    return size;
}

int TrailingCheckMarkStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    // Raises a smaller margin to the minimum but leaves a larger one from the base style alone.
    if (metric == PM_MenuHMargin || metric == PM_MenuVMargin)
        return std::max(base, menuPadding);
    return base;
}

} // namespace tarnwick
