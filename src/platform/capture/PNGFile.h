#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace tarnwick {

// Writes `image` as a PNG at `path` atomically, readable by its owner only: a temporary file beside
// `path` is renamed over it only when complete. Returns the one-line reason on failure; nothing stays behind then.
std::optional<QString> writePNG(const QImage& image, const QString& path);

} // namespace tarnwick
