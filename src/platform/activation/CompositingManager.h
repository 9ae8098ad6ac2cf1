#pragma once

namespace tarnwick {

// Whether a compositing manager runs on the application's X11 display (it owns the _NET_WM_CM_S0
// selection). Only then do translucent window pixels show what lies behind them; without one, a
// rounded window needs a shape mask. False off X11.
bool isCompositingManagerRunning();

} // namespace tarnwick
