/*
 * Strips the text before testing it, so blank input gives no value.
 */
#include "model/TrimmedNonEmpty.h"

namespace tarnwick {

std::optional<QString> trimmedNonEmpty(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace tarnwick
