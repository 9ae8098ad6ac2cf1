/*
 * Checks a configuration before use. A refused file is reported first, because the address is only
 * worth testing when the configuration itself was accepted.
 */
#include "backend/RefusedConfigurationError.h"

#include "backend/InsecureBackendError.h"

namespace tarnwick {

RefusedConfigurationError::RefusedConfigurationError(const RefusedConfiguration& refused)
    : std::runtime_error(refused.text().toStdString())
{
}

void requireUsableBackend(const AppConfig& config)
{
    if (config.refusedConfiguration)
        throw RefusedConfigurationError(*config.refusedConfiguration);
    requireSecureBackend(config.tarnwickBaseURL);
}

} // namespace tarnwick
