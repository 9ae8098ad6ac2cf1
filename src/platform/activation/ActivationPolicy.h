#pragma once

namespace tarnwick {

// Whether the application presents itself as a regular application (while one of its windows is
// shown) or only through its tray item.
enum class ActivationPolicy { regular, accessory };

// Takes the application's activation policy. Linux desktops have no per-application Dock icon to
// switch, so the decision is recorded rather than applied.
class ActivationPolicyRecording {
public:
    virtual ~ActivationPolicyRecording() = default;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
};

} // namespace tarnwick
