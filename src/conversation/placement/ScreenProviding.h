#pragma once

#include "conversation/placement/ScreenGeometry.h"

#include <QPointF>

#include <optional>
#include <vector>

namespace tarnwick {

// The screens that surfaces are placed on, so that placement itself stays pure.
class ScreenProviding {
public:
    virtual ~ScreenProviding() = default;
    // In the platform's order; empty when no screen is connected.
    virtual std::vector<ScreenGeometry> screens() const = 0;
    virtual QPointF pointerPosition() const = 0;
    // The screen of the active window, else the primary screen; none without screens.
    virtual std::optional<ScreenGeometry> mainScreen() const = 0;
};

} // namespace tarnwick
