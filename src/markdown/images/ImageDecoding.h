#pragma once

#include <QByteArray>
#include <QImage>

namespace tarnwick {

// An answer image decoded by the reader of its sniffed format only (sniffedImageFormat()), scaled down to fit
// `maximumSide` pixels a side. Null when the format is not one answers show, the image is broken or
// it has more than `maximumPixels` pixels (its header says so before anything is decoded).
QImage decodedImage(const QByteArray& data, qint64 maximumPixels, int maximumSide);

} // namespace tarnwick
