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
// letter 64 % of the side in the heaviest weight.
constexpr double imageUnits = 23;
constexpr double squareUnits = 18;
constexpr double cornerRatio = 0.25;
constexpr double letterRatio = 0.64;

QString markLetter()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("T") : name.left(1).toUpper();
}

} // namespace

const QList<int>& TarnwickStatusIcon::pixelSizes()
{
    static const QList<int> sizes {16, 22, 24, 32, 48};
    return sizes;
}

QIcon TarnwickStatusIcon::statusBarImage(const QColor& panelColour)
{
    const QColor colour = markColour(panelColour);
    QIcon icon;
    for (const int pixels : pixelSizes())
        icon.addPixmap(QPixmap::fromImage(markImage(pixels, colour)));
    return icon;
}

QImage TarnwickStatusIcon::markImage(int pixels, const QColor& markColour)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Whole-pixel insets keep the square's straight edges crisp at every size.
    const double inset = std::round(pixels * (imageUnits - squareUnits) / 2 / imageUnits);
    drawTemplateAppMark(painter, QRectF(inset, inset, pixels - 2 * inset, pixels - 2 * inset), markColour);
    return image;
}

QColor TarnwickStatusIcon::markColour(const QColor& panelColour)
{
    const double luminance = 0.299 * panelColour.redF() + 0.587 * panelColour.greenF() + 0.114 * panelColour.blueF();
    return luminance < 0.5 ? QColor(0xf4, 0xf4, 0xf5) : QColor(0x1f, 0x1f, 0x22);
}

void TarnwickStatusIcon::drawTemplateAppMark(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(square, side * cornerRatio, side * cornerRatio);

    // The letter is drawn as hinted text, so that its stems sit on whole pixels, and then cleared
    // out of the square.
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(std::round(side * letterRatio))));
    font.setWeight(QFont::Black);
    font.setHintingPreference(QFont::PreferFullHinting);
    const QString letter = markLetter();
    const QRectF glyph = QFontMetricsF(font).tightBoundingRect(letter);
    const QPointF origin = square.center() - glyph.center();
    QImage cutout(painter.device()->width(), painter.device()->height(), QImage::Format_ARGB32_Premultiplied);
    cutout.fill(Qt::transparent);
    QPainter letterPainter(&cutout);
    letterPainter.setFont(font);
    letterPainter.setPen(Qt::black);
    letterPainter.drawText(QPointF(std::round(origin.x()), std::round(origin.y())), letter);
    letterPainter.end();
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.drawImage(0, 0, cutout);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace tarnwick
