#pragma once

#include "conversation/placement/ScreenProviding.h"

namespace tarnwick {

// The application's screens as Qt reports them, and the pointer from QCursor.
class QtScreens final : public ScreenProviding {
public:
    std::vector<ScreenGeometry> screens() const override;
    QPointF pointerPosition() const override;
    std::optional<ScreenGeometry> mainScreen() const override;
};

} // namespace tarnwick
