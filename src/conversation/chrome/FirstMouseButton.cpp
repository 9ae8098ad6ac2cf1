/*
 * Draws a symbol button and reports when the pointer enters or leaves it. The setters only store
 * the symbol and tint and ask for a repaint; the pixmap is fetched while painting, with the
 * palette and pixel ratio of that moment. Hover events go through the base class, then the stored
 * flag, then the owner's callback, in that order.
 */
#include "conversation/chrome/FirstMouseButton.h"

#include "conversation/chrome/PaintRoundedChrome.h"
#include "support/RunCallback.h"

#include <QPainter>

#include <cmath>

namespace tarnwick {

namespace {

// A pressed button dims its symbol a little, as a click feedback.
constexpr qreal pressedOpacity = 0.6;
constexpr ChromeColour focusRing(SemanticColour::controlAccent, 0.8);

} // namespace

FirstMouseButton::FirstMouseButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAttribute(Qt::WA_Hover);
}

void FirstMouseButton::setSymbol(ConversationSymbol symbol, qreal pointSize)
{
    m_symbol = symbol;
    m_symbolSize = symbolBoxSize(pointSize);
    // The size hint depends on the symbol's size, so a layout has to be told to ask for it again.
    updateGeometry();
    update();
}

void FirstMouseButton::setTint(ChromeColour tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

QSize FirstMouseButton::sizeHint() const
{
    // Rounds up and leaves at least two pixels on each side: a symbol box of 17.2 gives 18 + 4 =
    // 22. Without a symbol the hint is 4 by 4.
    const int side = static_cast<int>(std::ceil(m_symbolSize)) + 4;
    return QSize(side, side);
}

void FirstMouseButton::enterEvent(QEnterEvent* event)
{
    QToolButton::enterEvent(event);
    // Comes after the base class call because the button may be gone once this returns.
    setHovered(true);
}

void FirstMouseButton::leaveEvent(QEvent* event)
{
    QToolButton::leaveEvent(event);
    setHovered(false);
}

void FirstMouseButton::setHovered(bool hovered)
{
    // Stored before the callback runs, so isHovered already agrees with the value the handler
    // receives.
    m_hovered = hovered;
    // The handler may remove the button; nothing of it is touched afterwards.
    runCallback(onHoverChanged, *this, hovered);
}

void FirstMouseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_symbol) {
        const qreal ratio = devicePixelRatioF();
        const QPixmap pixmap = symbolPixmap(*m_symbol, m_symbolSize, m_tint.resolved(palette()), ratio);
        const QPointF origin((width() - m_symbolSize) / 2, (height() - m_symbolSize) / 2);
        if (isDown())
            painter.setOpacity(pressedOpacity);
        painter.drawPixmap(origin, pixmap);
    }
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        // Undoes the dimming of a pressed symbol, so the focus ring keeps its full strength.
        painter.setOpacity(1);
        paintRoundedChrome(painter, QRectF(rect()), 6, Qt::transparent, focusRing.resolved(palette()), 1.5);
    }
}

} // namespace tarnwick
