/*
 * Places an icon, a block of texts and a button in a card, in one row or with the button below the
 * texts. arrange() works out the rectangles and the height for a width; heightForWidth(), and
 * through it both size hints, take the height from there, and setGeometry() applies the
 * rectangles. stacksButton() picks the form by asking the predicate given at construction.
 * Measuring indexes the item list by fixed positions, so all three items must still be in it.
 */
#include "conversation/quota/QuotaCardLayout.h"

#include <QWidget>

#include <algorithm>

namespace tarnwick {

namespace {

// Positions in m_items; the order must match the list built in the constructor.
enum Item { icon, texts, button };

// An item's height at a width, for items with and without height for width.
int heightAt(const QLayoutItem& item, int width)
{
    return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}

} // namespace

QuotaCardLayout::QuotaCardLayout(
    QWidget& card, QWidget& iconWidget, QLayout& textsLayout, QWidget& buttonWidget, TextsFit textsFit)
    : QLayout(&card),
      m_textsFit(std::move(textsFit))
{
    // The base constructor has already installed this layout on the card, so these calls make the
    // card the parent of both widgets and this layout the parent of the texts.
    addChildWidget(&iconWidget);
    addChildLayout(&textsLayout);
    addChildWidget(&buttonWidget);
    m_items = {new QWidgetItem(&iconWidget), &textsLayout, new QWidgetItem(&buttonWidget)};
}

QuotaCardLayout::~QuotaCardLayout()
{
    // Deleting a QWidgetItem leaves its widget alone, which belongs to the card; the texts item is
    // itself a layout and goes here.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void QuotaCardLayout::addItem(QLayoutItem* item)
{
    // The card's three items are given at construction.
    delete item;
}

QLayoutItem* QuotaCardLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* QuotaCardLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

bool QuotaCardLayout::stacksButton(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    // This is the text width arrange() uses in the row form, and the two must stay equal. With
    // side margins of 12, an 18-pixel icon and an 80-pixel button, a 400-pixel card leaves 376 -
    // 18 - 10 - 14 - 80 = 254. In a very narrow card it can be negative, and the predicate gets it
    // unclamped.
    const int besideWidth = inner - m_items.at(icon)->sizeHint().width() - iconSpacing - buttonSpacing
        - m_items.at(button)->sizeHint().width();
    return !m_textsFit(besideWidth);
}

QuotaCardLayout::Arrangement QuotaCardLayout::arrange(int width) const
{
    const QMargins margins = contentsMargins();
    const QSize iconSize = m_items.at(icon)->sizeHint();
    const QSize buttonSize = m_items.at(button)->sizeHint();
    const int textsLeft = margins.left() + iconSize.width() + iconSpacing;
    const int inner = width - margins.right() - textsLeft;
    Arrangement arrangement;
    // Stacked, the texts take the full width right of the icon and the button lines up with their
    // left edge.
    if (stacksButton(width)) {
        const int textsHeight = heightAt(*m_items.at(texts), inner);
        arrangement.texts = QRect(textsLeft, margins.top(), inner, textsHeight);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. Texts 40 high from
        // y = 10 end at 49, so the button starts at 49 + 1 + 8 = 58.
        arrangement.button
            = QRect(QPoint(textsLeft, arrangement.texts.bottom() + 1 + stackedButtonSpacing), buttonSize);
        arrangement.icon = QRect(QPoint(margins.left(), margins.top()), iconSize);
        arrangement.height = arrangement.button.bottom() + 1 + margins.bottom();
        return arrangement;
    }
    const int textsWidth = std::max(0, inner - buttonSpacing - buttonSize.width());
    const int textsHeight = heightAt(*m_items.at(texts), textsWidth);
    // The tallest item sets the row's height and the others are centred in it.
    const int rowHeight = std::max({textsHeight, iconSize.height(), buttonSize.height()});
    const auto centred = [&margins, rowHeight](int left, QSize size) {
        return QRect(QPoint(left, margins.top() + (rowHeight - size.height()) / 2), size);
    };
    arrangement.icon = centred(margins.left(), iconSize);
    arrangement.texts = QRect(textsLeft, margins.top() + (rowHeight - textsHeight) / 2, textsWidth, textsHeight);
    arrangement.button = centred(width - margins.right() - buttonSize.width(), buttonSize);
    arrangement.height = margins.top() + rowHeight + margins.bottom();
    return arrangement;
}

QSize QuotaCardLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = margins.left() + m_items.at(icon)->sizeHint().width() + iconSpacing
        + m_items.at(texts)->sizeHint().width() + buttonSpacing + m_items.at(button)->sizeHint().width()
        + margins.right();
    // The height comes from the same choice of form, so even at this width it is the stacked
    // height if the predicate rejects the texts.
    return {width, heightForWidth(width)};
}

QSize QuotaCardLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    // The narrowest card is measured as stacked: texts and button share a column, so the wider of
    // the two counts instead of their sum.
    const int width = margins.left() + m_items.at(icon)->sizeHint().width() + iconSpacing
        + std::max(m_items.at(texts)->minimumSize().width(), m_items.at(button)->sizeHint().width()) + margins.right();
    return {width, heightForWidth(width)};
}

int QuotaCardLayout::heightForWidth(int width) const
{
    return arrange(width).height;
}

void QuotaCardLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const Arrangement arrangement = arrange(rect.width());
    // arrange() works from an origin of 0, 0, so each rectangle is moved to where the layout
    // really starts.
    m_items.at(icon)->setGeometry(arrangement.icon.translated(rect.topLeft()));
    m_items.at(texts)->setGeometry(arrangement.texts.translated(rect.topLeft()));
    m_items.at(button)->setGeometry(arrangement.button.translated(rect.topLeft()));
}

} // namespace tarnwick
