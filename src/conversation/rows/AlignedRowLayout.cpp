/*
 * Sizes one item from its own wishes and the row's width, then places it at the leading or
 * trailing side. contentWidth() settles the width first and contentHeight() follows from it;
 * heightForWidth() and setGeometry() both go through this pair, so the height promised and the
 * height given agree. The layout owns its item until takeAt() releases it.
 */
#include "conversation/rows/AlignedRowLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tarnwick {

AlignedRowLayout::AlignedRowLayout(RowAlignment alignment, std::optional<qreal> maxWidthFraction, QWidget* row)
    : QLayout(row),
      m_alignment(alignment),
      m_maxWidthFraction(maxWidthFraction)
{
    setContentsMargins(0, 0, 0, 0);
}

AlignedRowLayout::~AlignedRowLayout() = default;

void AlignedRowLayout::addItem(QLayoutItem* item)
{
    // There is room for one item; where asserts are compiled out, a second one replaces and
    // deletes the first.
    Q_ASSERT(!m_item);
    m_item.reset(item);
}

QLayoutItem* AlignedRowLayout::itemAt(int index) const
{
    return index == 0 ? m_item.get() : nullptr;
}

QLayoutItem* AlignedRowLayout::takeAt(int index)
{
    return index == 0 ? m_item.release() : nullptr;
}

int AlignedRowLayout::contentWidth(int rowWidth) const
{
    if (!m_item)
        return 0;
    int limit = rowWidth - 2 * sideInset;
    // The fraction is of the whole row, not of the part inside the insets. At 600 wide with 0.75
    // the limit is min(560, 450) = 450.
    if (m_maxWidthFraction)
        limit = std::min(limit, static_cast<int>(std::floor(rowWidth * *m_maxWidthFraction)));
    const int wanted = std::max(m_item->sizeHint().width(), m_item->minimumSize().width());
    // The limit beats even the item's minimum width, and a row narrower than both insets gives 0
    // instead of a negative width.
    return std::max(0, std::min({wanted, m_item->maximumSize().width(), limit}));
}

int AlignedRowLayout::contentHeight(int contentWidth) const
{
    if (!m_item)
        return 0;
    if (m_item->hasHeightForWidth())
        return m_item->heightForWidth(contentWidth);
    return m_item->sizeHint().height();
}

QSize AlignedRowLayout::sizeHint() const
{
    if (!m_item)
        return {2 * sideInset, 0};
    const QSize content = m_item->sizeHint();
    return {content.width() + 2 * sideInset, content.height()};
}

QSize AlignedRowLayout::minimumSize() const
{
    if (!m_item)
        return {2 * sideInset, 0};
    // The width leaves out the item's minimum, so wide content does not stop the row from
    // shrinking.
    return {2 * sideInset, m_item->minimumSize().height()};
}

int AlignedRowLayout::heightForWidth(int width) const
{
    return contentHeight(contentWidth(width));
}

void AlignedRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (!m_item)
        return;
    const int width = contentWidth(rect.width());
    // Computed as for left to right: a trailing item 450 wide in a 600-pixel row starts at 600 -
    // 20 - 450 = 130.
    const int x = m_alignment == RowAlignment::leading ? rect.left() + sideInset
                                                       : rect.left() + rect.width() - sideInset - width;
    const QRect content(x, rect.top(), width, contentHeight(width));
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    // Mirrors the rectangle within the row for right-to-left widgets, which moves that item from
    // 130 to 20.
    m_item->setGeometry(QStyle::visualRect(direction, rect, content));
}

} // namespace tarnwick
