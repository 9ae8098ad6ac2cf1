#pragma once

#include <QRect>

namespace tarnwick {

// One screen in Qt's global coordinates (device-independent pixels, origin at the top left).
struct ScreenGeometry {
    QRect frame;
    QRect visibleFrame; // the frame less panels and docks

    friend bool operator==(const ScreenGeometry&, const ScreenGeometry&) = default;
};

} // namespace tarnwick
