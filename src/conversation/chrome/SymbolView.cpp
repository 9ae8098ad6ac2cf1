#include "conversation/chrome/SymbolView.h"

#include <QPainter>

namespace tarnwick {

SymbolView::SymbolView(ConversationSymbol symbol, qreal pointSize, ChromeColour tint, QWidget* parent)
    : QWidget(parent),
      m_symbol(symbol),
      m_boxSize(symbolBoxSize(pointSize)),
      m_tint(tint)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap pixmap = symbolPixmap(m_symbol, m_boxSize, m_tint.resolved(palette()), devicePixelRatioF());
    // The symbol's square keeps padding around the glyph: centred, only padding falls outside.
    painter.drawPixmap(QPointF((width() - m_boxSize) / 2, (height() - m_boxSize) / 2), pixmap);
}

} // namespace tarnwick
