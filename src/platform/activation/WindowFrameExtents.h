#pragma once

#include <QMargins>

class QWindow;

namespace tarnwick {

// The margins the window manager's frame adds around `window`, in the window's device-independent
// pixels. Before the window is first mapped the window manager is asked for them
// (_NET_REQUEST_FRAME_EXTENTS) and the answer awaited briefly; once managed they are read from
// _NET_FRAME_EXTENTS. Without a window manager that tells them, and off X11, what the platform
// itself knows (nothing before the first map on X11). Creates the native window when it does not
// exist yet.
QMargins windowFrameExtents(QWindow& window);

} // namespace tarnwick
