#pragma once

#include <stdexcept>

namespace tarnwick {

// The quota card's action needs an upgrade but the backend reports billing as disabled.
class QuotaActionFlowError final : public std::runtime_error {
public:
    QuotaActionFlowError() : std::runtime_error("Billing is not available yet.") { }
};

} // namespace tarnwick
