/*
 * Draws one line of text, elided anew at each paint, so a resize leaves nothing stale. The size
 * hint asks for room for the whole text, while the minimum width of 0 lets a layout squeeze the
 * label and leaves the cut to displayedText().
 */
#include "conversation/text/TailElidedLabel.h"

#include <QEvent>
#include <QPainter>

namespace tarnwick {

TailElidedLabel::TailElidedLabel(ChromeColour colour, QWidget* parent) : QWidget(parent), m_colour(colour)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TailElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The label paints its text itself, so assistive tools get the full, uncut text through the
    // accessible name.
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString TailElidedLabel::displayedText() const
{
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

QSize TailElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_text), fontMetrics().height());
}

QSize TailElidedLabel::minimumSizeHint() const
{
    return QSize(0, fontMetrics().height());
}

void TailElidedLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void TailElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_colour.resolved(palette()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, displayedText());
}

} // namespace tarnwick
