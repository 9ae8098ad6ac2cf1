#include "conversation/chrome/FramelessWindowFrame.h"

#include "platform/activation/CompositingManager.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace tarnwick {
namespace {

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

FramelessWindowFrame::FramelessWindowFrame(QWidget& window, qreal cornerRadius, Resizing resizing)
    : QObject(&window),
      m_window(window),
      m_cornerRadius(cornerRadius),
      m_resizing(resizing),
      m_composited(isCompositingManagerRunning())
{
    // Chosen before the native window exists: a window made opaque could never show clear corners
    // once a compositing manager starts. Without one the window paints an opaque base itself.
    m_window.setAttribute(Qt::WA_TranslucentBackground);
    m_window.winId();
    m_compositingCheck.setInterval(compositingCheckInterval);
    connect(&m_compositingCheck, &QTimer::timeout, this, &FramelessWindowFrame::followCompositing);
    m_handle = m_window.windowHandle();
    m_handle->installEventFilter(this);
    m_window.installEventFilter(this);
}

Qt::Edges FramelessWindowFrame::edgesAt(QPointF position, QSize size, int band)
{
    Qt::Edges edges;
    if (position.x() < band)
        edges |= Qt::LeftEdge;
    else if (position.x() >= size.width() - band)
        edges |= Qt::RightEdge;
    if (position.y() < band)
        edges |= Qt::TopEdge;
    else if (position.y() >= size.height() - band)
        edges |= Qt::BottomEdge;
    return edges;
}

QRect FramelessWindowFrame::resizedGeometry(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum)
{
    QRect geometry = start;
    if (edges & Qt::LeftEdge)
        geometry.setLeft(std::min(start.left() + delta.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        geometry.setRight(std::max(start.right() + delta.x(), start.left() - 1 + minimum.width()));
    if (edges & Qt::TopEdge)
        geometry.setTop(std::min(start.top() + delta.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        geometry.setBottom(std::max(start.bottom() + delta.y(), start.top() - 1 + minimum.height()));
    return geometry;
}

void FramelessWindowFrame::startMove(QPointF globalPosition)
{
    if (m_handle && !m_handle->startSystemMove())
        m_drag = Drag {{}, globalPosition, m_window.geometry()};
}

bool FramelessWindowFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_handle)
        return handleWindowEvent(*event);
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // A compositing manager may have started or stopped since the window was last shown.
        m_composited = isCompositingManagerRunning();
        updateShape();
        m_compositingCheck.start();
        return false;
    case QEvent::Hide:
        m_compositingCheck.stop();
        return false;
    case QEvent::Paint:
        paintOpaqueBase(*static_cast<QPaintEvent*>(event));
        return false;
    case QEvent::Resize:
        updateShape();
        return false;
    case QEvent::MouseButtonPress:
        // A press that reaches the window itself is one no child took: on the background. The move
        // starts with the first motion: a window manager asked to move on a press that is released
        // at once (a touchpad tap) misses the release and follows the pointer until the next click.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        m_pressedAt = static_cast<QMouseEvent*>(event)->globalPosition();
        return true;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Events sent to the window itself rather than through its native window.
        return followDrag(*event);
    default:
        return false;
    }
}

bool FramelessWindowFrame::handleWindowEvent(QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        return handlePress(static_cast<QMouseEvent&>(event));
    case QEvent::MouseMove:
        if (followDrag(event))
            return true;
        if (static_cast<QMouseEvent&>(event).buttons() == Qt::NoButton)
            showEdgeCursor(static_cast<QMouseEvent&>(event).position());
        return false;
    case QEvent::MouseButtonRelease:
        return followDrag(event);
    case QEvent::Leave:
        showEdgeCursor(QPointF(-1, -1));
        return false;
    default:
        return false;
    }
}

bool FramelessWindowFrame::handlePress(const QMouseEvent& event)
{
    if (m_resizing == Resizing::fixed || event.button() != Qt::LeftButton)
        return false;
    const Qt::Edges edges = edgesAt(event.position(), m_window.size());
    if (!edges)
        return false;
    if (!m_handle->startSystemResize(edges))
        m_drag = Drag {edges, event.globalPosition(), m_window.geometry()};
    return true;
}

bool FramelessWindowFrame::followDrag(QEvent& event)
{
    if (m_pressedAt) {
        const auto& mouse = static_cast<QMouseEvent&>(event);
        if (event.type() == QEvent::MouseButtonRelease || !(mouse.buttons() & Qt::LeftButton)) {
            m_pressedAt.reset();
            return event.type() == QEvent::MouseButtonRelease;
        }
        if (mouse.globalPosition() == *m_pressedAt)
            return true;
        startMove(*std::exchange(m_pressedAt, std::nullopt));
    }
    if (!m_drag)
        return false;
    if (event.type() == QEvent::MouseButtonRelease) {
        m_drag.reset();
        return true;
    }
    const QPoint delta = (static_cast<QMouseEvent&>(event).globalPosition() - m_drag->startPointer).toPoint();
    if (!m_drag->edges)
        m_window.move(m_drag->startGeometry.topLeft() + delta);
    else
        m_window.setGeometry(resizedGeometry(m_drag->startGeometry, m_drag->edges, delta, m_window.minimumSize()));
    return true;
}

void FramelessWindowFrame::showEdgeCursor(QPointF position)
{
    const bool inside = QRectF(QPointF(0, 0), QSizeF(m_window.size())).contains(position);
    const Qt::Edges edges
        = m_resizing == Resizing::fromEdges && inside ? edgesAt(position, m_window.size()) : Qt::Edges();
    if (edges) {
        m_handle->setCursor(cursorFor(edges));
        m_edgeCursorShown = true;
    } else if (m_edgeCursorShown) {
        // Back to the cursor of whatever lies under the pointer.
        const QWidget* under = m_window.childAt(position.toPoint());
        m_handle->setCursor(under ? under->cursor() : m_window.cursor());
        m_edgeCursorShown = false;
    }
}

void FramelessWindowFrame::followCompositing()
{
    const bool composited = isCompositingManagerRunning();
    if (composited == m_composited)
        return;
    m_composited = composited;
    updateShape();
    m_window.update();
}

void FramelessWindowFrame::paintOpaqueBase(const QPaintEvent& event)
{
    // Without a compositing manager the server shows a translucent pixel's colour as it is, so a
    // clear pixel would be black: the window's own colour lies under everything it paints, and the
    // mask cuts the corners.
    if (m_composited)
        return;
    QPainter painter(&m_window);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event.rect(), m_window.palette().color(QPalette::Window));
}

void FramelessWindowFrame::updateShape()
{
    if (m_composited) {
        m_window.clearMask();
        return;
    }
    QPainterPath outline;
    outline.addRoundedRect(QRectF(m_window.rect()), m_cornerRadius, m_cornerRadius);
    m_window.setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

} // namespace tarnwick
