/*
 * Paints one screen's share of the selection. showSelection() stores the new state and requests a
 * repaint; paintEvent() then layers the frozen image, the dimming, the undimmed selection with its
 * outline, and the size label, in that order.
 */
#include "platform/capture/SelectionWindow.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tarnwick {
namespace {

const QColor dimming(0, 0, 0, 120);
const QColor outline(255, 255, 255);
const QColor labelBackground(0, 0, 0, 200);
constexpr qreal labelPadding = 4;
constexpr qreal labelGap = 6;
constexpr int labelPixelSize = 12;

} // namespace

SelectionWindow::SelectionWindow(QImage frozen, const QRect& geometry) : m_frozen(std::move(frozen))
{
    // Bypassing the window manager keeps the window exactly over its screen and above panels.
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    setTitle(QStringLiteral("Tarnwick Screen Capture"));
    setCursor(Qt::CrossCursor);
    setGeometry(geometry);
}

void SelectionWindow::showSelection(const QRectF& area, const QRect& imagePart, const QString& sizeLabel)
{
    // The overlay updates all windows on every pointer move; this spares those whose part did not
    // change a full repaint.
    if (area == m_area && imagePart == m_imagePart && sizeLabel == m_sizeLabel)
        return;
    m_area = area;
    m_imagePart = imagePart;
    m_sizeLabel = sizeLabel;
    update();
}

void SelectionWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF whole(QPointF(0, 0), QSizeF(size()));
    // The target is in window units and the source in device pixels: at scale 2 a 1280 by 720
    // window receives a 2560 by 1440 image one to one.
    painter.drawImage(whole, m_frozen, QRectF(m_frozen.rect()));
    painter.fillRect(whole, dimming);
    // The area is empty when the selection does not touch this screen, which leaves it fully
    // dimmed.
    if (!m_area.isEmpty()) {
        // Drawn from the original image over the dimming, so the selected pixels show their true
        // colours.
        painter.drawImage(m_area, m_frozen, QRectF(m_imagePart));
        QPen pen(outline);
        // A cosmetic pen keeps its width in device pixels, whatever the screen's scale.
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawRect(m_area);
    }
    paintSizeLabel(painter);
}

void SelectionWindow::paintSizeLabel(QPainter& painter) const
{
    if (m_sizeLabel.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(labelPixelSize);
    painter.setFont(font);
    const QSizeF text = QFontMetricsF(font).size(Qt::TextSingleLine, m_sizeLabel);
    // Text of 60 by 15 gets a box of 68 by 23.
    const QSizeF box(text.width() + 2 * labelPadding, text.height() + 2 * labelPadding);
    // Below the selection's right edge, kept inside the window.
    const qreal x = std::clamp(m_area.right() - box.width(), qreal(0), std::max(qreal(0), width() - box.width()));
    // In a window 1080 high, a selection ending at 1070 would put the label at 1076; with a box 23
    // high it is moved up to 1057 and overlaps the selection. The inner max keeps the upper limit
    // from falling below zero when the box is larger than the window, as std::clamp requires.
    const qreal y = std::clamp(m_area.bottom() + labelGap, qreal(0), std::max(qreal(0), height() - box.height()));
    const QRectF label(QPointF(x, y), box);
    painter.fillRect(label, labelBackground);
    painter.setPen(outline);
    painter.drawText(label, Qt::AlignCenter, m_sizeLabel);
}

} // namespace tarnwick
