/*
 * Writes Qt rectangles, points and ScreenGeometry values as text for GoogleTest, each printer in
 * the namespace of its type.
 */
#pragma once

#include "conversation/placement/ScreenGeometry.h"

#include <QPoint>
#include <QRect>

#include <ostream>

// Readable GoogleTest failure messages for geometry (found by argument-dependent lookup).
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ')';
}

inline void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << "QPoint(" << point.x() << ", " << point.y() << ')';
}

namespace tarnwick {

// Prints both frames, since two screens can have the same whole frame and differ in the visible
// one.
inline void PrintTo(const ScreenGeometry& screen, std::ostream* out)
{
    *out << "screen ";
    ::PrintTo(screen.frame, out);
    *out << " visible ";
    ::PrintTo(screen.visibleFrame, out);
}

} // namespace tarnwick
