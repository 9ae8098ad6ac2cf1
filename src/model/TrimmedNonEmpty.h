#pragma once

#include <QString>

#include <optional>

namespace tarnwick {

// `text` without white space and line breaks at both ends, or no value when nothing is left.
std::optional<QString> trimmedNonEmpty(const QString& text);

} // namespace tarnwick
