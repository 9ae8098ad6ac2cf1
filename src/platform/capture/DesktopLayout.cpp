/*
 * Converts between logical positions and device pixels across several screens. A position is
 * mapped on one screen by scaling its offset from that screen's corner, and a device rectangle
 * returns to window coordinates by the inverse division. Device corners act as pixel boundaries,
 * so a corner may lie one past a screen's last pixel. The screen list and its united device bounds
 * are set in the constructor and only read afterwards.
 */
#include "platform/capture/DesktopLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnwick {
namespace {

// Zero inside the rectangle. The square is enough for comparing distances: a point 30 right of and
// 40 below the rectangle gives 2500.
qreal distanceSquared(QPointF point, const QRectF& rect)
{
    const qreal dx = std::max({rect.left() - point.x(), qreal(0), point.x() - rect.right()});
    const qreal dy = std::max({rect.top() - point.y(), qreal(0), point.y() - rect.bottom()});
    return dx * dx + dy * dy;
}

// The casts keep fractional factors: 2880 device pixels over 1920 logical ones give 1.5, not 1.
// The logical width must not be zero.
qreal horizontalScale(const ScreenArea& screen)
{
    return qreal(screen.deviceSize.width()) / qreal(screen.logical.width());
}

qreal verticalScale(const ScreenArea& screen)
{
    return qreal(screen.deviceSize.height()) / qreal(screen.logical.height());
}

} // namespace

DesktopLayout::DesktopLayout(std::vector<ScreenArea> screens) : m_screens(std::move(screens))
{
    for (const ScreenArea& screen : m_screens)
        m_deviceBounds = m_deviceBounds.united(screen.device());
}

// Take a screen at the origin, 1280 logical and 2560 device pixels wide: x = 1500, in the gap to
// its right, clamps to 1280 and becomes 2560, one past the last pixel.
QPoint DesktopLayout::toDevice(QPointF global) const
{
    if (m_screens.empty())
        return global.toPoint();
    const auto holder = std::find_if(m_screens.begin(), m_screens.end(), [global](const ScreenArea& screen) {
        // Right and bottom are exclusive, so a position on an edge shared by two screens belongs
        // to the one that starts there.
        const QRectF area(screen.logical);
        return global.x() >= area.left() && global.x() < area.right() && global.y() >= area.top()
            && global.y() < area.bottom();
    });
    const ScreenArea& screen = holder != m_screens.end() ? *holder : m_screens[nearestScreen(global)];
    const QRectF area(screen.logical);
    const QPointF clamped(
        std::clamp(global.x(), area.left(), area.right()), std::clamp(global.y(), area.top(), area.bottom()));
    const QPointF offset = clamped - area.topLeft();
    return screen.logical.topLeft()
        + QPoint(qRound(offset.x() * horizontalScale(screen)), qRound(offset.y() * verticalScale(screen)));
}

// Corners at x = 10 and x = 110 give a width of 100. Equal x or equal y gives an empty rectangle,
// which the overlay treats as a cancel.
QRect DesktopLayout::selection(QPoint deviceCorner, QPoint otherDeviceCorner) const
{
    const QPoint topLeft(
        std::min(deviceCorner.x(), otherDeviceCorner.x()), std::min(deviceCorner.y(), otherDeviceCorner.y()));
    const QSize size(
        std::abs(deviceCorner.x() - otherDeviceCorner.x()), std::abs(deviceCorner.y() - otherDeviceCorner.y()));
    return QRect(topLeft, size).intersected(m_deviceBounds);
}

QRectF DesktopLayout::toWindow(const QRect& deviceRect, std::size_t index) const
{
    const ScreenArea& screen = m_screens.at(index);
    const QRect part = deviceRect.intersected(screen.device());
    if (part.isEmpty())
        return {};
    const QPoint offset = part.topLeft() - screen.logical.topLeft();
    const qreal sx = horizontalScale(screen);
    const qreal sy = verticalScale(screen);
    return {offset.x() / sx, offset.y() / sy, part.width() / sx, part.height() / sy};
}

std::optional<std::size_t> DesktopLayout::screenAt(QPoint device) const
{
    for (std::size_t index = 0; index < m_screens.size(); ++index) {
        if (m_screens[index].device().contains(device))
            return index;
    }
    return std::nullopt;
}

std::size_t DesktopLayout::nearestScreen(QPointF global) const
{
    std::size_t nearest = 0;
    qreal best = std::numeric_limits<qreal>::max();
    for (std::size_t index = 0; index < m_screens.size(); ++index) {
        const qreal distance = distanceSquared(global, QRectF(m_screens[index].logical));
        // The strict comparison lets the earlier screen win a tie.
        if (distance < best) {
            best = distance;
            nearest = index;
        }
    }
    return nearest;
}

} // namespace tarnwick
