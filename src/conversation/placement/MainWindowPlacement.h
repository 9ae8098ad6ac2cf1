#pragma once

#include "conversation/placement/ScreenProviding.h"

#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

namespace tarnwick {

// Where a main conversation window opens.
namespace MainWindowPlacement {

inline constexpr QSize minimumContentSize {390, 470};

// The given frame (a promoted panel's), or one of the minimum size centred on the main screen's
// visible frame; grown to the minimum size and kept, with the window manager's `windowFrame`
// around it, inside the visible frame that holds its centre (the main screen's when none does).
// On a screen too small for the minimum size the window is made smaller, so its title bar and
// its edges stay on the screen.
QRect contentRect(const std::optional<QRect>& frame, const ScreenProviding& screens, const QMargins& windowFrame = {});

} // namespace MainWindowPlacement

} // namespace tarnwick
