/*
 * Defines the logging category markdownLog, which lets warnings through by default.
 */
#include "markdown/scripts/MarkdownLog.h"

namespace tarnwick {

Q_LOGGING_CATEGORY(markdownLog, "tarnwick.markdown", QtWarningMsg)

} // namespace tarnwick
