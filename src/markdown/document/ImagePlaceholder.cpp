/*
 * Draws a box that stands in for an image and lays it into the document as an image resource.
 * imagePlaceholder() measures the text first, since the host's width decides the size of the box,
 * and then paints symbol, host and action from left to right. insertImagePlaceholder() registers
 * the result under a name and inserts an image format that refers to it, with the link and tooltip
 * on that format.
 */
#include "markdown/document/ImagePlaceholder.h"

#include "markdown/document/ImageLoadLink.h"
#include "markdown/document/MarkdownDocumentProperties.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// The room a shortened host keeps at the least, in ems.
constexpr qreal minimumHostEms = 8;

QString actionText(ImageStandIn standIn)
{
    return standIn == ImageStandIn::loading ? u"Loading image…"_s : u"Load image"_s;
}

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

QImage imagePlaceholder(
    const QString& host, ImageStandIn standIn, const MarkdownStyle& style, qreal maximumWidth, qreal pixelRatio)
{
    const QFontMetricsF metrics(style.font);
    const qreal em = style.font.pixelSize();
    const qreal padX = std::round(0.65 * em);
    const qreal padY = std::round(0.4 * em);
    const qreal gap = std::round(0.45 * em);
    const qreal symbol = std::round(1.2 * em);
    const QString separator = u" · "_s;
    const QString action = actionText(standIn);
    // Everything in the box but the host, whose room is what remains of the maximum width.
    const qreal fixedWidth
        = 2 * padX + symbol + gap + metrics.horizontalAdvance(separator) + metrics.horizontalAdvance(action);
    QString shownHost = host;
    // However narrow the room, the host stays readable: it tells which server a click contacts.
    const qreal hostRoom = std::max<qreal>(minimumHostEms * em, maximumWidth - fixedWidth);
    // With an em of 16, a maximum of 300 and 200 taken by the rest, the host gets max(128, 100) =
    // 128, so the box may grow to about 328. A maximum of 0 leaves the host whole.
    if (maximumWidth > 0 && metrics.horizontalAdvance(host) > hostRoom)
        shownHost = metrics.elidedText(host, Qt::ElideMiddle, hostRoom);
    const QSizeF size(std::ceil(fixedWidth + metrics.horizontalAdvance(shownHost)),
        std::ceil(std::max(metrics.height(), symbol) + 2 * padY));

    QImage image((size * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // The pixels were multiplied by the ratio above; set before the painter starts, this lets all
    // painting below use logical units.
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = style.palette.color(QPalette::Text);
    // Half a pixel in on each side, so that the outline, one unit wide, stays inside the image
    // instead of being cut in half at its edge.
    const QRectF box = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(withAlpha(text, 0.18), 1));
    painter.setBrush(withAlpha(text, 0.05));
    painter.drawRoundedRect(box, 0.4 * em, 0.4 * em);

    const QColor secondary = style.palette.color(QPalette::PlaceholderText);
    const qreal middle = size.height() / 2;
    if (style.pictureSymbol)
        painter.drawPixmap(QPointF(padX, middle - symbol / 2), style.pictureSymbol(symbol, secondary, pixelRatio));
    painter.setFont(style.font);
    // Centres the text's full height: with an ascent of 12, a descent of 4 and the middle at 12,
    // the baseline is 16 and the text spans 4 to 20.
    const qreal baseline = middle + (metrics.ascent() - metrics.descent()) / 2;
    qreal x = padX + symbol + gap;
    painter.setPen(secondary);
    painter.drawText(QPointF(x, baseline), shownHost + separator);
    x += metrics.horizontalAdvance(shownHost + separator);
    painter.setPen(standIn == ImageStandIn::loadOffer ? style.palette.color(QPalette::Link) : secondary);
    painter.drawText(QPointF(x, baseline), action);
    return image;
}

qreal insertImagePlaceholder(QTextDocument& document, QTextCursor& cursor, const QUrl& source, ImageStandIn standIn,
    const MarkdownStyle& style, qreal maximumWidth, QTextCharFormat format)
{
    const qreal pixelRatio = qApp->devicePixelRatio();
    const QImage image = imagePlaceholder(source.host(), standIn, style, maximumWidth, pixelRatio);
    const QUrl name(u"tarnwick-image-placeholder:%1-%2"_s.arg(qHash(source.toString())).arg(int(standIn)));
    document.addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat placeholder;
    // Merged first, so that the settings below win over those of the surrounding text.
    placeholder.merge(format);
    placeholder.setName(name.toString());
    placeholder.setWidth(image.deviceIndependentSize().width());
    placeholder.setHeight(image.deviceIndependentSize().height());
    placeholder.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    placeholder.setToolTip(source.toString());
    placeholder.setProperty(ImagePlaceholderProperty, source);
    // Set in either case: an image inside a link brought that link's anchor along in the merge,
    // and it must not remain while loading.
    placeholder.setAnchor(standIn == ImageStandIn::loadOffer);
    placeholder.setAnchorHref(
        standIn == ImageStandIn::loadOffer ? imageLoadLink(source).toString(QUrl::FullyEncoded) : QString());
    cursor.insertImage(placeholder);
    return placeholder.width();
}

} // namespace tarnwick
