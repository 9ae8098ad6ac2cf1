#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace tarnwick {

// The image encoded as PNG; nothing when it cannot be encoded.
std::optional<QByteArray> pngData(const QImage& image);

} // namespace tarnwick
