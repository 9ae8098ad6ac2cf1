#pragma once

namespace tarnwick {

// Whether a compositing manager draws the application's windows, so that a window's clear parts
// show what lies behind it. Without one (or off X11) they come out black: shape such windows with
// a mask instead.
bool isCompositingManagerRunning();

} // namespace tarnwick
