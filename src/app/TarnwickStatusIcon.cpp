#include "app/TarnwickStatusIcon.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace tarnwick {
namespace {

// The mark's design: an 18-unit square in a 23-unit image, corners of a quarter of the side, the
// ring one unit wide.
constexpr double imageUnits = 23;
constexpr double squareUnits = 18;
constexpr double cornerRatio = 0.25;
constexpr double ringUnits = 1;
// The launcher icon's letter T (tarnwick.svg) in fractions of the square's side: 64 % high, its bar
// and stem as heavy as a black weight's. Drawn as shapes, the mark needs no font, so an idle tray
// application loads none.
constexpr double letterHeightRatio = 32.0 / 50;
constexpr double letterWidthRatio = 28.0 / 50;
constexpr double barRatio = 8.5 / 50;
constexpr double stemRatio = 9.0 / 50;

void drawRoundedSquare(QPainter& painter, const QRectF& square, QRgb colour)
{
    const double radius = square.width() * cornerRatio;
    painter.setBrush(QColor::fromRgba(colour));
    painter.drawRoundedRect(square, radius, radius);
}

// Where a length centred in a `pixels` span begins: on a whole pixel, and as far from the other end,
// so that its edges are crisp and it stays centred.
int centredStart(int pixels, double length)
{
    return std::min(static_cast<int>(std::lround((pixels - length) / 2)), (pixels - 1) / 2);
}

void drawLetter(QPainter& painter, int pixels, double side)
{
    const int top = centredStart(pixels, side * letterHeightRatio);
    const int barLeft = centredStart(pixels, side * letterWidthRatio);
    const int stemLeft = centredStart(pixels, side * stemRatio);
    const int bar = std::max(1, static_cast<int>(std::lround(side * barRatio)));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(barLeft, top, pixels - 2 * barLeft, bar));
    painter.drawRect(QRectF(stemLeft, top + bar, pixels - 2 * stemLeft, pixels - 2 * top - bar));
}

} // namespace

const QList<int>& TarnwickStatusIcon::pixelSizes()
{
    static const QList<int> sizes {16, 22, 24, 32, 44, 48, 64};
    return sizes;
}

QIcon TarnwickStatusIcon::statusBarImage()
{
    QIcon icon;
    for (const int pixels : pixelSizes())
        icon.addPixmap(QPixmap::fromImage(markImage(pixels)));
    return icon;
}

QImage TarnwickStatusIcon::markImage(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Whole-pixel insets keep the square's straight edges crisp at every size.
    const double inset = std::round(pixels * (imageUnits - squareUnits) / 2 / imageUnits);
    const QRectF square(inset, inset, pixels - 2 * inset, pixels - 2 * inset);
    const double ring = std::max(1.0, std::round(pixels * ringUnits / imageUnits));
    drawRoundedSquare(painter, square, ringColour);
    drawRoundedSquare(painter, square.adjusted(ring, ring, -ring, -ring), squareColour);
    drawLetter(painter, pixels, square.width());
    return image;
}

} // namespace tarnwick
