#pragma once

#include "platform/activation/ActivationPolicyRecorder.h"

#include <functional>

namespace tarnwick {

// Records the activation policy and gives the application its window icon the first time it becomes
// a regular application. Drawing the icon loads the SVG renderer and its plugin, which an idle tray
// application has no use for; windows made before then take the icon when it is set.
class WindowIconActivationPolicy final : public ActivationPolicyRecording {
public:
    explicit WindowIconActivationPolicy(std::function<void()> setWindowIcon);

    void setActivationPolicy(ActivationPolicy policy) override;
    ActivationPolicy activationPolicy() const override { return m_recorder.activationPolicy(); }

private:
    ActivationPolicyRecorder m_recorder;
    std::function<void()> m_setWindowIcon; // empty once called
};

} // namespace tarnwick
