/*
 * Defines the category, leaving debug and info messages off by default.
 */
#include "backend/BackendLog.h"

namespace tarnwick {

Q_LOGGING_CATEGORY(backendLog, "tarnwick.backend", QtWarningMsg)

} // namespace tarnwick
