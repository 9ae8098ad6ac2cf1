#pragma once

#include "platform/capture/FrozenScreen.h"

#include <QImage>
#include <QRect>

#include <vector>

namespace tarnwick {

// The pixels of a device-pixel selection taken from the frozen screens it crosses, one to one;
// parts that lie on no screen stay black.
QImage cropSelection(const std::vector<FrozenScreen>& screens, const QRect& deviceSelection);

} // namespace tarnwick
