/*
 * Paints the backgrounds at the root of a conversation, a rounded popover for the overlay and a
 * plain fill for the main window, and passes hover changes to the overlay's callback. Both colours
 * are resolved from the palette at paint time, so a palette change needs only a repaint.
 */
#include "conversation/chrome/SurfaceBackgroundViews.h"

#include "conversation/chrome/ConversationChrome.h"
#include "conversation/chrome/PaintRoundedChrome.h"
#include "support/RunCallback.h"

#include <QPaintEvent>
#include <QPainter>

namespace tarnwick {

OverlayBackgroundView::OverlayBackgroundView(QWidget* parent) : AttachmentDropWidget(parent)
{
}

QPainterPath OverlayBackgroundView::clipPathFor(const QWidget& descendant)
{
    QPainterPath path;
    // The walk starts at the descendant itself, so an overlay root passed in gets its own outline.
    for (const QWidget* ancestor = &descendant; ancestor; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<const OverlayBackgroundView*>(ancestor)) {
            // The root's corner seen from the descendant: for one placed at (10, 20) in the root
            // it is (-10, -20).
            const QPointF origin = descendant.mapFrom(ancestor, QPointF(0, 0));
            path.addRoundedRect(QRectF(origin, QSizeF(ancestor->size())), ConversationChrome::overlayCornerRadius,
                ConversationChrome::overlayCornerRadius);
            return path;
        }
    }
    path.addRect(QRectF(descendant.rect()));
    return path;
}

void OverlayBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRoundedChrome(painter, rect(), ConversationChrome::overlayCornerRadius,
        ConversationChrome::popoverMaterial.resolved(palette()));
}

void OverlayBackgroundView::enterEvent(QEnterEvent*)
{
    runCallback(onHoverChanged, true);
}

void OverlayBackgroundView::leaveEvent(QEvent*)
{
    runCallback(onHoverChanged, false);
}

MainWindowBackgroundView::MainWindowBackgroundView(QWidget* parent) : AttachmentDropWidget(parent)
{
}

void MainWindowBackgroundView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), ChromeColour(SemanticColour::windowBackground).resolved(palette()));
}

} // namespace tarnwick
