/*
 * Stores and logs a policy only when it differs from the one held, so repeated calls are silent,
 * as is a first call with accessory.
 */
#include "platform/activation/ActivationPolicyRecorder.h"

namespace tarnwick {

Q_LOGGING_CATEGORY(activationPolicyLog, "tarnwick.activation", QtInfoMsg)

void ActivationPolicyRecorder::setActivationPolicy(ActivationPolicy policy)
{
    if (policy == m_policy)
        return;
    m_policy = policy;
    qCDebug(activationPolicyLog) << "activation policy:"
                                 << (policy == ActivationPolicy::regular ? "regular" : "accessory");
}

} // namespace tarnwick
