#pragma once

#include <QLoggingCategory>

namespace tarnwick {

// "tarnwick.markdown": failures that would otherwise pass unnoticed. Warnings are on by default;
// no message carries a secret.
Q_DECLARE_LOGGING_CATEGORY(markdownLog)

} // namespace tarnwick
