/*
 * Defines the model code's logging category, which by default reports warnings and above.
 */
#include "model/ModelLog.h"

namespace tarnwick {

Q_LOGGING_CATEGORY(modelLog, "tarnwick.model", QtWarningMsg)

} // namespace tarnwick
