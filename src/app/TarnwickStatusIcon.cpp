#include "app/TarnwickStatusIcon.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace tarnwick {
namespace {

// The mark's design: an 18-unit square in a 23-unit image, corners of a quarter of the side, the
// letter 64 % of the side in the heaviest weight, the ring one unit wide.
constexpr double imageUnits = 23;
constexpr double squareUnits = 18;
constexpr double cornerRatio = 0.25;
constexpr double letterRatio = 0.64;
constexpr double ringUnits = 1;

QString markLetter()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("T") : name.left(1).toUpper();
}

void drawRoundedSquare(QPainter& painter, const QRectF& square, QRgb colour)
{
    const double radius = square.width() * cornerRatio;
    painter.setBrush(QColor::fromRgba(colour));
    painter.drawRoundedRect(square, radius, radius);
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

    // Hinted text, so that the letter's stems sit on whole pixels.
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(std::round(square.width() * letterRatio))));
    font.setWeight(QFont::Black);
    font.setHintingPreference(QFont::PreferFullHinting);
    const QString letter = markLetter();
    const QPointF origin = square.center() - QFontMetricsF(font).tightBoundingRect(letter).center();
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(std::round(origin.x()), std::round(origin.y())), letter);
    return image;
}

} // namespace tarnwick
