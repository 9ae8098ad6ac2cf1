#pragma once

#include "conversation/placement/ScreenProviding.h"

#include <QPointF>

#include <cstddef>
#include <optional>
#include <vector>

namespace test {

// Screens, pointer and main screen set by the test.
struct FakeScreens final : tarnwick::ScreenProviding {
    std::vector<tarnwick::ScreenGeometry> all;
    QPointF pointer;
    std::optional<std::size_t> mainIndex = 0; // into `all`; none for no main screen

    std::vector<tarnwick::ScreenGeometry> screens() const override { return all; }
    QPointF pointerPosition() const override { return pointer; }
    std::optional<tarnwick::ScreenGeometry> mainScreen() const override
    {
        if (!mainIndex || *mainIndex >= all.size())
            return std::nullopt;
        return all[*mainIndex];
    }
};

} // namespace test
