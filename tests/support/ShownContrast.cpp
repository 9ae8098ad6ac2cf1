/*
 * Measures the contrast visible in part of a picture. The pixels are flattened onto an opaque
 * colour and counted, the most frequent result becomes the background, and the highest ratio of
 * any other colour to it is returned.
 */
#include "ShownContrast.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace test {
namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb)
{
    return 0.2126 * linear(qRed(rgb) / 255.0) + 0.7152 * linear(qGreen(rgb) / 255.0)
        + 0.0722 * linear(qBlue(rgb) / 255.0);
}

// Premultiplied channels already carry their alpha, so only the lower colour is scaled: black at
// alpha 128 over white gives 0 + 255 * 127 / 255 = 127.
QRgb over(QRgb premultiplied, QRgb under)
{
    const int inverse = 255 - qAlpha(premultiplied);
    return qRgb(qRed(premultiplied) + qRed(under) * inverse / 255,
        qGreen(premultiplied) + qGreen(under) * inverse / 255, qBlue(premultiplied) + qBlue(under) * inverse / 255);
}

} // namespace

double shownContrast(const QImage& image, const QRect& area, const QColor& under)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal ratio = image.devicePixelRatio();
    const QRect devicePixels((QPointF(area.topLeft()) * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize());
    const QRect clipped = devicePixels.intersected(pixels.rect());
    QHash<QRgb, int> counts;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            ++counts[over(pixels.pixel(x, y), under.rgb())];
    }
    // An area outside the image has no pixels and gets 1, the lowest possible ratio.
    if (counts.isEmpty())
        return 1;
    const QRgb background = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) {
        return a.second < b.second;
    })->first;
    const double backgroundLuminance = luminance(background);
    double best = 1;
    for (auto it = counts.keyValueBegin(); it != counts.keyValueEnd(); ++it) {
        const double shown = luminance(it->first);
        // The lighter luminance goes on top, so order does not matter: black and white give 1.05 /
        // 0.05 = 21.
        best = std::max(
            best, (std::max(shown, backgroundLuminance) + 0.05) / (std::min(shown, backgroundLuminance) + 0.05));
    }
    return best;
}

} // namespace test
