#pragma once

#include "model/AppConfig.h"

#include <stdexcept>

namespace tarnwick {

// A configuration file was not trusted, so the configured backend is unknown and the default one
// must not stand in for it; what() is the user-facing text that names the file and the fix.
class RefusedConfigurationError final : public std::runtime_error {
public:
    explicit RefusedConfigurationError(const RefusedConfiguration& refused);
};

// Before anything is sent: throws RefusedConfigurationError when `config` stands for a refused
// file, else InsecureBackendError when its backend would be reached over plain http elsewhere.
void requireUsableBackend(const AppConfig& config);

} // namespace tarnwick
