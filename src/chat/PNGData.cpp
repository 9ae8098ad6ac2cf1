/*
 * Encodes an image into memory through a QBuffer, giving nullopt if opening or encoding fails.
 */
#include "chat/PNGData.h"

#include <QBuffer>

namespace tarnwick {

std::optional<QByteArray> pngData(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    buffer.close();
    return png;
}

} // namespace tarnwick
