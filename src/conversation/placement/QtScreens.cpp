/*
 * Answers each query from Qt's current state and caches nothing, so a screen that was added or
 * removed shows at the next call. Screens pass through geometryOf, which turns a missing or empty
 * one into no value.
 */
#include "conversation/placement/QtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace tarnwick {
namespace {

// With every monitor unplugged, Qt keeps a placeholder screen without geometry: that is no screen.
std::optional<ScreenGeometry> geometryOf(const QScreen* screen)
{
    if (screen == nullptr || screen->geometry().isEmpty())
        return std::nullopt;
    return ScreenGeometry {screen->geometry(), screen->availableGeometry()};
}

} // namespace

std::vector<ScreenGeometry> QtScreens::screens() const
{
    std::vector<ScreenGeometry> result;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Skipped screens leave no gap, so positions here need not match those in Qt's list.
        if (const std::optional<ScreenGeometry> geometry = geometryOf(screen))
            result.push_back(*geometry);
    }
    return result;
}

QPointF QtScreens::pointerPosition() const
{
    return QCursor::pos();
}

std::optional<ScreenGeometry> QtScreens::mainScreen() const
{
    // There is no focus window while the application is inactive; the primary screen then answers,
    // as it does when the focused window's screen has no geometry.
    if (const QWindow* active = QGuiApplication::focusWindow()) {
        if (std::optional<ScreenGeometry> geometry = geometryOf(active->screen()))
            return geometry;
    }
    return geometryOf(QGuiApplication::primaryScreen());
}

} // namespace tarnwick
