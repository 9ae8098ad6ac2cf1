/*
 * Paints an image centred in a rounded rectangle and reports hover and clicks through callbacks
 * that its owner sets. The setters store a value and ask for a repaint; paintEvent then reads the
 * image, radius and border together and resolves colours against the current palette.
 */
#include "conversation/attachments/ClickableImageView.h"

#include "conversation/chrome/PaintRoundedChrome.h"
#include "support/RunCallback.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarnwick {

namespace {

// What shows where there is no image: a faint fill, so the rounded frame does not look broken.
constexpr ChromeColour emptyFill {SemanticColour::label, 0.06};

} // namespace

ClickableImageView::ClickableImageView(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void ClickableImageView::setImage(const std::optional<QImage>& image)
{
    m_image = image;
    update();
}

void ClickableImageView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void ClickableImageView::setBorderColour(ChromeColour colour)
{
    // Setting the same colour again, as an owner may do on repeated hover changes, costs no
    // repaint.
    if (colour == m_border)
        return;
    m_border = colour;
    update();
}

void ClickableImageView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    reportHover(true);
}

void ClickableImageView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    reportHover(false);
}

void ClickableImageView::reportHover(bool inside)
{
    runCallback(onHoverChanged, inside);
}

void ClickableImageView::mousePressEvent(QMouseEvent* event)
{
    // Accepted for every button, so a right press does not reach the parent either, though only
    // the left one counts as a click.
    event->accept();
    // The handler may remove this view; nothing of it is touched afterwards.
    if (event->button() == Qt::LeftButton)
        runCallback(onClick);
}

void ClickableImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    QPainterPath rounded;
    rounded.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
    // The clip is for the image or the fill only; restore() lifts it before the border is drawn.
    painter.save();
    painter.setClipPath(rounded);
    if (m_image && !m_image->isNull()) {
        QSizeF shown = m_image->deviceIndependentSize();
        // Fits the whole image inside the bounds, enlarging a small one too. A 400 by 200 image in
        // a 200 by 200 view becomes 200 by 100 and is drawn from y = 50, with nothing painted
        // above and below it.
        shown.scale(bounds.size(), Qt::KeepAspectRatio);
        const QRectF target(bounds.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
        painter.drawImage(target, *m_image);
    } else {
        painter.fillRect(bounds, emptyFill.resolved(palette()));
    }
    painter.restore();
    paintRoundedChrome(painter, bounds, m_cornerRadius, Qt::transparent, m_border.resolved(palette()), 1);
}

} // namespace tarnwick
