#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <optional>

class QMouseEvent;
class QWidget;
class QWindow;

namespace tarnwick {

// Moves and resizes a window without a frame: by its background (a press the window's children
// left to it) and from a narrow band along its edges. The window manager does it where it can;
// where it refuses (no window manager), the window follows the pointer by hand.
class FramelessWindowFrame final : public QObject {
public:
    // How close to an edge a press resizes.
    static constexpr int edgeBand = 6;

    // Lives as a child of the window; creates its native window.
    explicit FramelessWindowFrame(QWidget& window);

    // From the window's own press on its background, at the pointer's global position.
    void startMove(QPointF globalPosition);

    // The edges within `band` of a point in a window of `size`; none away from them.
    static Qt::Edges edgesAt(QPointF position, QSize size, int band = edgeBand);
    // The geometry after dragging `edges` of `start` by `delta`, never below `minimum`; the edges
    // opposite the dragged ones stay.
    static QRect resizedGeometry(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Drag {
        Qt::Edges edges; // none: a move
        QPointF startPointer;
        QRect startGeometry;
    };

    bool handlePress(const QMouseEvent& event);
    void follow(QPointF globalPosition);
    void showEdgeCursor(QPointF position);

    QWidget& m_window;
    QPointer<QWindow> m_handle;
    std::optional<Drag> m_drag;
    bool m_edgeCursorShown = false;
};

} // namespace tarnwick
