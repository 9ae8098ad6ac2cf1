#pragma once

#include "chat/QuotaExceededAction.h"

#include <QString>

#include <exception>
#include <stdexcept>

namespace tarnwick {

// The quota card's action needs an upgrade but the backend reports billing as disabled.
class QuotaActionFlowError final : public std::runtime_error {
public:
    QuotaActionFlowError() : std::runtime_error("Billing is not available yet.") { }
};

// The red text of a failed quota action. The body of a failed request is never shown.
QString userFacingQuotaActionError(const std::exception_ptr& failure, QuotaExceededAction action);

} // namespace tarnwick
