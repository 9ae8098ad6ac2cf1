#pragma once

#include "chat/QuotaExceededAction.h"

#include <QString>

#include <exception>

namespace tarnwick {

// The red text of a failed quota action. The body of a failed request is never shown.
QString userFacingQuotaActionError(const std::exception_ptr& failure, QuotaExceededAction action);

} // namespace tarnwick
