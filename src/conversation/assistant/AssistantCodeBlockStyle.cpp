/*
 * Paints the box and header of a code block, and makes its copy button and clipboard data. Nothing
 * is kept between calls: geometry, font and palette come from the caller each time. A tall box is
 * first cut down by paintedPart() and then drawn by paintBox(), while paintHeader() needs the
 * button's width to know how much room the label has.
 */
#include "conversation/assistant/AssistantCodeBlockStyle.h"

#include "conversation/chrome/ChromeColour.h"
#include "conversation/icons/ConversationSymbol.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

constexpr qreal cornerRadius = 8;
constexpr qreal labelButtonGap = 20;

} // namespace

void AssistantCodeBlockStyle::paintBox(QPainter& painter, const QRectF& boxRect, const QPalette& palette)
{
    QPainterPath path;
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole stroke inside
    // boxRect and on whole pixels.
    const QRectF box = boxRect.adjusted(0.5, 0.5, -0.5, -0.5);
    path.addRoundedRect(box, cornerRadius, cornerRadius);
    QColor fill = palette.color(QPalette::Base);
    fill.setAlphaF(0.92f);
    QColor stroke = palette.color(QPalette::Mid);
    stroke.setAlphaF(0.45f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, fill);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(path);
    painter.restore();
}

QRectF AssistantCodeBlockStyle::paintedPart(const QRectF& boxRect, const QRectF& area)
{
    // Beyond the corner and the line width, the cut ends stay outside the area.
    const qreal reach = cornerRadius + 2;
    // For a box from 0 to 5000 and an area from 1000 to 1100 the part runs from 990 to 1110. The
    // box must meet the area: one lying far above it would come out with its bottom above its top.
    QRectF part = boxRect;
    part.setTop(std::max(boxRect.top(), area.top() - reach));
    part.setBottom(std::min(boxRect.bottom(), area.bottom() + reach));
    return part;
}

void AssistantCodeBlockStyle::paintHeader(QPainter& painter, const QRectF& headerRect, const QString& label,
    const QFont& bodyFont, const QPalette& palette, qreal buttonWidth)
{
    const QFont font = captionFont(bodyFont);
    // A header 300 wide with a button of 60 leaves 220 for the label; when nothing is left, no
    // label is drawn.
    const QRectF labelRect = headerRect.adjusted(0, 0, -(buttonWidth + labelButtonGap), 0);
    if (labelRect.width() <= 0)
        return;
    painter.save();
    painter.setFont(font);
    painter.setPen(ChromeColour(SemanticColour::placeholderText).resolved(palette));
    painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(label, Qt::ElideRight, labelRect.width()));
    painter.restore();
}

QToolButton* AssistantCodeBlockStyle::makeCopyButton(const QFont& bodyFont, const QPalette& palette, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    const QFont font = captionFont(bodyFont);
    button->setFont(font);
    button->setText(u"Copy"_s);
    button->setToolTip(u"Copy code"_s);
    button->setAutoRaise(true);
    // Drawn like the answer's text, not like a push button.
    QPalette buttonPalette = palette;
    buttonPalette.setColor(QPalette::ButtonText, palette.color(QPalette::Text));
    button->setPalette(buttonPalette);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCursor(Qt::PointingHandCursor);
    // pixelSize() is -1 for a font set in points, so this relies on captionFont() returning one
    // sized in pixels.
    const int iconSize = font.pixelSize();
    button->setIconSize(QSize(iconSize, iconSize));
    // Colour and pixel ratio are taken once, here, so a palette change needs a new button; the
    // content view clears its buttons in that case.
    button->setIcon(
        symbolIcon(ConversationSymbol::docOnDoc, iconSize, palette.color(QPalette::Text), button->devicePixelRatioF()));
    return button;
}

std::unique_ptr<QMimeData> AssistantCodeBlockStyle::copiedCode(const QString& code)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(code);
    // Escaping keeps code such as a < b from being read as tags, and the pre element preserves its
    // spaces and line breaks.
    data->setHtml(u"<pre><code>"_s + code.toHtmlEscaped() + u"</code></pre>"_s);
    return data;
}

} // namespace tarnwick
