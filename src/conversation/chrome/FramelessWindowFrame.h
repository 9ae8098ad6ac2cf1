#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <chrono>

#include <optional>

class QMouseEvent;
class QPaintEvent;
class QWidget;
class QWindow;

namespace tarnwick {

// What a window without a frame needs in place of one: rounded corners (translucent where a
// compositing manager runs, a shape mask on an opaque window elsewhere, following a compositing
// manager that starts or stops while the window shows), moving by its background (a press the
// window's children left to it, once the pointer moves) and, when resizable, resizing from a narrow band along its
// edges. The window manager moves and resizes where it can; where it refuses (no window manager), the window follows
// the pointer by hand.
class FramelessWindowFrame final : public QObject {
public:
    enum class Resizing { fixed, fromEdges };

    // How close to an edge a press resizes.
    static constexpr int edgeBand = 6;

    // How often a shown window looks whether a compositing manager started or stopped.
    static constexpr std::chrono::milliseconds compositingCheckInterval {1000};

    // Lives as a child of the window; makes it able to be translucent and creates its native
    // window, so it is made before the window is first shown.
    FramelessWindowFrame(QWidget& window, qreal cornerRadius, Resizing resizing);

    // Whether the corners are clear and show what lies behind: a compositing manager runs.
    bool isTranslucent() const { return m_composited; }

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

    void startMove(QPointF globalPosition);
    bool handleWindowEvent(QEvent& event);
    bool handlePress(const QMouseEvent& event);
    bool followDrag(QEvent& event);
    void showEdgeCursor(QPointF position);
    void followCompositing();
    void updateShape();
    void paintOpaqueBase(const QPaintEvent& event);

    QWidget& m_window;
    const qreal m_cornerRadius;
    const Resizing m_resizing;
    // A compositing manager runs: clear corners, no mask.
    bool m_composited = false;
    QTimer m_compositingCheck;
    QPointer<QWindow> m_handle;
    // A press on the background that has not moved yet: no move until it does.
    std::optional<QPointF> m_pressedAt;
    std::optional<Drag> m_drag;
    bool m_edgeCursorShown = false;
};

} // namespace tarnwick
