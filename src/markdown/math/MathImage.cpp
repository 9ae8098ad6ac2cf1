#include "markdown/math/MathImage.h"

#include "markdown/math/ClippedSVG.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// MathJax's fonts have an x-height of 0.442 em; its SVG units are 1000 per em.
constexpr qreal mathXHeightEm = 0.442;
constexpr qreal unitsPerEm = 1000;
// A formula larger than this (in device-independent pixels per side, or in device pixels in all)
// is shown as its source: `\rule{250em}{250em}` would otherwise take a quarter gigabyte.
constexpr qreal maximumSide = 4000;
constexpr qreal maximumDevicePixels = 8 * 1024 * 1024;

// Qt 6.4 lays out an image aligned to the middle with the ascent (H + x/2) / 2 and the descent
// (H - x/2) / 2, x being the font's whole-pixel x-height, which may make its line taller; but it
// draws the image centred in the line. How far below the line's baseline the row `baseline` of an
// image `height` tall lands, in a line of text in this font.
struct MiddleAlignedLine {
    qreal ascent = 0;
    qreal descent = 0;
    qreal halfX = 0;

    qreal baselineError(qreal height, qreal baseline) const
    {
        const qreal lineAscent = std::max(ascent, (height + halfX) / 2);
        const qreal lineHeight = lineAscent + std::max(descent, (height - halfX) / 2);
        return (lineHeight - height) / 2 + baseline - lineAscent;
    }
};

// The padding above (or, when `above` is false, below) a formula of this ascent and descent that
// puts its baseline on the text's. The error grows with padding above and shrinks with padding
// below, at least a quarter as fast: a bisection finds it.
qreal baselinePadding(const MiddleAlignedLine& line, qreal ascent, qreal descent, bool above)
{
    const auto error = [&](qreal padding) {
        return above ? line.baselineError(ascent + descent + padding, ascent + padding)
                     : -line.baselineError(ascent + descent + padding, ascent);
    };
    qreal low = 0;
    qreal high = 4 * std::abs(error(0)) + 1;
    for (int step = 0; step < 40; ++step) {
        const qreal middle = (low + high) / 2;
        (error(middle) < 0 ? low : high) = middle;
    }
    return (low + high) / 2;
}

} // namespace

std::optional<QImage> renderMathImage(
    const QString& svg, const QFont& font, const QColor& colour, qreal pixelRatio, MathPlacement placement)
{
    // QtSvg rejects the document when an attribute it does not need holds a raw "<".
    static const QRegularExpression dataAttribute(u"\\sdata-[a-zA-Z-]+=\"[^\"]*\""_s);
    static const QRegularExpression viewBoxAttribute(u"viewBox=\"([-0-9.e ]+)\""_s);
    QString cleaned = svg;
    cleaned.remove(dataAttribute);
    cleaned.replace(u"currentColor"_s, colour.name(QColor::HexRgb));
    const QRegularExpressionMatch viewBox = viewBoxAttribute.match(cleaned);
    if (!viewBox.hasMatch())
        return std::nullopt;
    const QStringList numbers = viewBox.captured(1).split(u' ', Qt::SkipEmptyParts);
    if (numbers.size() != 4)
        return std::nullopt;
    const qreal minY = numbers[1].toDouble();
    const qreal boxWidth = numbers[2].toDouble();
    const qreal boxHeight = numbers[3].toDouble();
    const qreal scale = QFontMetricsF(font).xHeight() / mathXHeightEm / unitsPerEm;
    const qreal width = boxWidth * scale;
    const qreal ascent = -minY * scale;
    const qreal descent = (boxHeight + minY) * scale;
    if (!(width > 0) || !(ascent + descent > 0) || width > maximumSide || ascent + descent > maximumSide)
        return std::nullopt;

    // Padded above or below, so that the image drawn in a line of text puts the formula's baseline on
    // the text's.
    const QFontMetricsF metrics(font);
    const MiddleAlignedLine line {metrics.ascent(), metrics.descent(), QFontMetrics(font).xHeight() / 2.0};
    const bool padded = placement == MathPlacement::inText;
    const bool high = line.baselineError(ascent + descent, ascent) < 0;
    const qreal padTop = padded && high ? baselinePadding(line, ascent, descent, true) : 0;
    const qreal padBottom = padded && !high ? baselinePadding(line, ascent, descent, false) : 0;
    const qreal height = ascent + descent + padTop + padBottom;
    if (std::ceil(width * pixelRatio) * std::ceil(height * pixelRatio) > maximumDevicePixels)
        return std::nullopt;

    const std::optional<ClippedSVG> drawing = ClippedSVG::parse(cleaned);
    if (!drawing)
        return std::nullopt;
    QImage image(
        QSize(static_cast<int>(std::ceil(width * pixelRatio)), static_cast<int>(std::ceil(height * pixelRatio))),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing->render(painter, QRectF(0, padTop, width, ascent + descent));
    painter.end();
    return image;
}

} // namespace tarnwick
