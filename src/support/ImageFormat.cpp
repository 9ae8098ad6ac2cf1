/*
 * Names an image's format from its leading bytes alone.
 */
#include "support/ImageFormat.h"

namespace tarnwick {

std::optional<QByteArray> sniffedImageFormat(const QByteArray& data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArray("png");
    if (data.startsWith("\xff\xd8\xff"))
        return QByteArray("jpeg");
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return QByteArray("gif");
    // WebP data sits in a RIFF container whose bytes 4 to 7 hold a size, so the name is compared
    // at offset 8.
    if (data.size() >= imageSignatureBytes && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        return QByteArray("webp");
    return std::nullopt;
}

} // namespace tarnwick
