/*
 * Lets a window without a system frame be resized at its edges and moved, by filtering the events
 * of its native window. A press near an edge, or a call to startMove(), first asks the platform to
 * take over the drag. If it declines, m_drag records the starting pointer and geometry, and later
 * mouse moves go to follow() until the button is released. While nothing is dragged, moves only
 * update the resize cursor.
 */
#include "conversation/overlay/FramelessWindowFrame.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tarnwick {
namespace {

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top left and bottom right share the diagonal that falls to the right; the other two
        // corners share the rising one.
        const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

FramelessWindowFrame::FramelessWindowFrame(QWidget& window) : QObject(&window), m_window(window)
{
    // Asking for the id forces the native window to be created; before that windowHandle() may be
    // null.
    m_window.winId();
    m_handle = m_window.windowHandle();
    m_handle->installEventFilter(this);
}

// With a width of 200 and a band of 6, x below 6 is the left edge and x from 194 on is the right
// one. One edge per axis can be set, so a corner gives two edges, and left and top win in a window
// narrower than both bands.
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
    // QRect's right() is left() + width() - 1, hence the corrections by one. With right() at 299
    // and a minimum width of 100, left stops at 200, which leaves exactly 100 pixels and keeps the
    // opposite edge in place.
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
    // Empty edges mark the drag as a move rather than a resize.
    if (m_handle && !m_handle->startSystemMove())
        m_drag = Drag {{}, globalPosition, m_window.geometry()};
}

bool FramelessWindowFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return handlePress(*static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove: {
        const auto& move = *static_cast<QMouseEvent*>(event);
        if (m_drag) {
            follow(move.globalPosition());
            return true;
        }
        // With a button held the pointer belongs to some other drag, so the cursor is left alone.
        if (move.buttons() == Qt::NoButton)
            showEdgeCursor(move.position());
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (m_drag) {
            m_drag.reset();
            return true;
        }
        return false;
    case QEvent::Leave:
        // A point outside the window matches no edge, so this takes back a resize cursor still
        // showing.
        showEdgeCursor(QPointF(-1, -1));
        return false;
    default:
        return false;
    }
}

bool FramelessWindowFrame::handlePress(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return false;
    const Qt::Edges edges = edgesAt(event.position(), m_window.size());
    if (!edges)
        return false;
    if (!m_handle->startSystemResize(edges))
        m_drag = Drag {edges, event.globalPosition(), m_window.geometry()};
    // The press is consumed in both cases, so a widget under the edge does not react to it as
    // well.
    return true;
}

void FramelessWindowFrame::follow(QPointF globalPosition)
{
    // Measured from the start of the drag, not from the last move, so rounding does not add up and
    // the edge meets the pointer again after being held at the minimum size.
    const QPoint delta = (globalPosition - m_drag->startPointer).toPoint();
    if (!m_drag->edges)
        m_window.move(m_drag->startGeometry.topLeft() + delta);
    else
        m_window.setGeometry(resizedGeometry(m_drag->startGeometry, m_drag->edges, delta, m_window.minimumSize()));
}

void FramelessWindowFrame::showEdgeCursor(QPointF position)
{
    // The containment test comes first because edgesAt() would take a negative coordinate for the
    // left or top edge.
    const Qt::Edges edges = QRectF(QPointF(0, 0), QSizeF(m_window.size())).contains(position)
        ? edgesAt(position, m_window.size())
        : Qt::Edges();
    if (edges) {
        m_handle->setCursor(cursorFor(edges));
        // Remembers that the cursor was changed here, so it is restored once on leaving the edge
        // and not on every move inside the window.
        m_edgeCursorShown = true;
    } else if (m_edgeCursorShown) {
        // Back to the cursor of whatever lies under the pointer.
        const QWidget* under = m_window.childAt(position.toPoint());
        m_handle->setCursor(under ? under->cursor() : m_window.cursor());
        m_edgeCursorShown = false;
    }
}

} // namespace tarnwick
