#pragma once

#include "platform/activation/ActivationPolicy.h"

#include <QLoggingCategory>

namespace tarnwick {

Q_DECLARE_LOGGING_CATEGORY(activationPolicyLog)

// Keeps the latest policy and logs each change to the "tarnwick.activation" category at debug
// level (off unless QT_LOGGING_RULES turns it on). Starts as an accessory application.
class ActivationPolicyRecorder final : public ActivationPolicyRecording {
public:
    void setActivationPolicy(ActivationPolicy policy) override;
    ActivationPolicy activationPolicy() const override { return m_policy; }

private:
    ActivationPolicy m_policy = ActivationPolicy::accessory;
};

} // namespace tarnwick
