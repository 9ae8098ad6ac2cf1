#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>
#include <vector>

namespace tarnwick {

// One screen: its geometry in device-independent pixels as Qt reports it, and its size in device
// pixels. Qt keeps a screen's top-left corner the same in both coordinate systems.
struct ScreenArea {
    QRect logical;
    QSize deviceSize;

    QRect device() const { return {logical.topLeft(), deviceSize}; }
};

// Maps between Qt's global coordinates and device pixels over screens with different scale
// factors, where logical screen rectangles may leave gaps between them.
class DesktopLayout {
public:
    explicit DesktopLayout(std::vector<ScreenArea> screens);

    const std::vector<ScreenArea>& screens() const { return m_screens; }

    // The device pixel under a global position, taken on the screen that contains the position;
    // a position outside every screen is first clamped onto the nearest one.
    QPoint toDevice(QPointF global) const;

    // The rectangle spanned by two device corners, clipped to the screens' device bounds.
    QRect selection(QPoint deviceCorner, QPoint otherDeviceCorner) const;

    // The part of a device rectangle that lies on screen `index`, in that screen's window
    // coordinates (device-independent pixels); empty when it does not touch the screen.
    QRectF toWindow(const QRect& deviceRect, std::size_t index) const;

    // The index of the screen whose device rectangle holds the device pixel, if any.
    std::optional<std::size_t> screenAt(QPoint device) const;

private:
    std::size_t nearestScreen(QPointF global) const;

    std::vector<ScreenArea> m_screens;
    QRect m_deviceBounds;
};

} // namespace tarnwick
