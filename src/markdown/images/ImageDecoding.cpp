/*
 * Decodes image bytes with the one reader their sniffed format calls for, and checks the size in
 * the header before any pixel is decoded.
 */
#include "markdown/images/ImageDecoding.h"

#include "support/ImageFormat.h"

#include <QBuffer>
#include <QImageReader>

namespace tarnwick {

QImage decodedImage(const QByteArray& data, qint64 maximumPixels, int maximumSide)
{
    const std::optional<QByteArray> format = sniffedImageFormat(data);
    if (!format)
        return {};
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, *format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maximumPixels)
        return {};
    // Scaling keeps the proportions: with a limit of 4096, an 8000 by 2000 image is read as 4096
    // by 1024.
    if (size.width() > maximumSide || size.height() > maximumSide)
        reader.setScaledSize(size.scaled(maximumSide, maximumSide, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace tarnwick
