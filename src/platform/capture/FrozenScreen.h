#pragma once

#include "platform/capture/DesktopLayout.h"

#include <QImage>

namespace tarnwick {

// A screen's content as grabbed when the program started, in device pixels (the image's size is
// `area.deviceSize`).
struct FrozenScreen {
    ScreenArea area;
    QImage image;
};

} // namespace tarnwick
