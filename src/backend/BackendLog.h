#pragma once

#include <QLoggingCategory>

namespace tarnwick {

// "tarnwick.backend": failures that would otherwise pass unnoticed. Warnings are on by default;
// no message carries a secret.
Q_DECLARE_LOGGING_CATEGORY(backendLog)

} // namespace tarnwick
