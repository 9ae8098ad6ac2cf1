/*
 * Paints a rounded fill behind one content widget, which the layout makes a child of the bubble
 * and keeps inside the insets.
 */
#include "conversation/rows/BubbleView.h"

#include "conversation/chrome/PaintRoundedChrome.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tarnwick {

BubbleView::BubbleView(QWidget* content, ChromeColour colour, int insetX, int insetY, QWidget* parent)
    : QWidget(parent),
      m_colour(colour)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(insetX, insetY, insetX, insetY);
    layout->setSpacing(0);
    layout->addWidget(content);
}

void BubbleView::setDarkColour(ChromeColour colour)
{
    m_darkColour = colour;
    update();
}

ChromeColour BubbleView::colour(const QPalette& palette) const
{
    // Without a dark colour set, the ordinary one serves both kinds of palette; isDarkPalette()
    // decides by the palette passed in.
    return m_darkColour && isDarkPalette(palette) ? *m_darkColour : m_colour;
}

void BubbleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRoundedChrome(painter, QRectF(rect()), cornerRadius, colour(palette()).resolved(palette()));
}

} // namespace tarnwick
