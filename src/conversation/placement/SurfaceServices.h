#pragma once

#include "conversation/placement/ScreenProviding.h"
#include "platform/activation/ActivationPolicy.h"
#include "platform/activation/WindowActivator.h"

namespace tarnwick {

// What the conversation surfaces need of the desktop: its screens, the application's activation
// policy and a way to bring a window to the front. The composition root owns all three.
struct SurfaceServices {
    const ScreenProviding& screens;
    ActivationPolicyRecording& activationPolicy;
    WindowActivator& windowActivator;
};

} // namespace tarnwick
