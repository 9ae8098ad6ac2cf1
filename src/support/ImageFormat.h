#pragma once

#include <QByteArray>

#include <optional>

namespace tarnwick {

// The image reader format `data` starts with, by its signature: "png", "jpeg", "gif" or "webp".
// Nothing for anything else, SVG above all (its reader follows references to local files).
std::optional<QByteArray> sniffedImageFormat(const QByteArray& data);

// The bytes sniffedImageFormat() needs at most.
constexpr qsizetype imageSignatureBytes = 12;

} // namespace tarnwick
