#pragma once

#include "conversation/placement/ScreenProviding.h"

#include <QRect>
#include <QSize>

#include <optional>

namespace tarnwick {

// Where a main conversation window opens.
namespace MainWindowPlacement {

inline constexpr QSize minimumContentSize {390, 470};

// The given frame (a promoted panel's), or one of the minimum size centred on the main screen's
// visible frame; grown to the minimum size and kept inside the visible frame that holds its
// centre (the main screen's when none does), the top edge winning on a screen too small for it.
QRect contentRect(const std::optional<QRect>& frame, const ScreenProviding& screens);

} // namespace MainWindowPlacement

} // namespace tarnwick
