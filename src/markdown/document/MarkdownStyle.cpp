#include "markdown/document/MarkdownStyle.h"

#include "markdown/document/MarkdownDocumentProperties.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

QColor mixed(const QColor& base, const QColor& text, float textShare)
{
    const float baseShare = 1.0f - textShare;
    return QColor::fromRgbF(base.redF() * baseShare + text.redF() * textShare,
        base.greenF() * baseShare + text.greenF() * textShare, base.blueF() * baseShare + text.blueF() * textShare);
}

// WCAG's relative luminance and contrast ratio (1 to 21).
float luminance(const QColor& colour)
{
    const auto channel
        = [](float value) { return value <= 0.03928f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * channel(colour.redF()) + 0.7152f * channel(colour.greenF()) + 0.0722f * channel(colour.blueF());
}

float contrast(const QColor& a, const QColor& b)
{
    const float first = luminance(a);
    const float second = luminance(b);
    return (std::max(first, second) + 0.05f) / (std::min(first, second) + 0.05f);
}

// An answer lies on the window's surface in a conversation, on the base colour elsewhere: of the
// two, the one nearer the text, from which a tint of the text stands out on both.
QColor surfaceNearText(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    const QColor window = palette.color(QPalette::Window);
    return contrast(window, text) < contrast(base, text) ? window : base;
}

// Quoted text: the placeholder colour made opaque (a formula's image cannot keep transparency), and
// moved towards the text colour until it reads at 4.5:1 on either surface (the one nearer the text
// is the harder).
QColor quoteColour(const QPalette& palette)
{
    const QColor surface = surfaceNearText(palette);
    const QColor text = palette.color(QPalette::Text);
    const QColor placeholder = palette.color(QPalette::PlaceholderText);
    const QColor opaque = mixed(surface, placeholder, placeholder.alphaF());
    QColor colour = opaque;
    for (float share = 0.05f; share <= 1.0f && contrast(colour, surface) < 4.5f; share += 0.05f)
        colour = mixed(opaque, text, share);
    return colour;
}

} // namespace

MarkdownFormats::MarkdownFormats(const MarkdownStyle& style)
    : em(style.font.pixelSize()),
      codeBackground(mixed(surfaceNearText(style.palette), style.palette.color(QPalette::Text), 0.08f)),
      quoteText(quoteColour(style.palette))
{
    text.setFont(style.font);
    text.setForeground(style.palette.color(QPalette::Text));
    code = text;
    code.setFont(style.codeFont);
    code.setBackground(codeBackground);
}

namespace {
const QChar wordJoiner(0x2060);
} // namespace

void collapseEmptyBlock(QTextCursor& cursor)
{
    if (cursor.block().length() > 1) {
        if (isCollapsedBlock(cursor.block()))
            cursor.movePosition(QTextCursor::EndOfBlock);
        return;
    }
    QTextBlockFormat format;
    format.setLineHeight(0, QTextBlockFormat::FixedHeight);
    format.setProperty(CollapsedBlockProperty, true);
    cursor.setBlockFormat(format);
    // Qt 6.4's layout resumes after a change only at a block with text (measured): without one
    // between them, a change at the end lays out and repaints every frame again.
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QString(wordJoiner));
}

bool isCollapsedBlock(const QTextBlock& block)
{
    return block.blockFormat().boolProperty(CollapsedBlockProperty);
}

bool takesNoRoom(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    return format.lineHeightType() == QTextBlockFormat::FixedHeight && format.lineHeight() == 0;
}

void reopenCollapsedBlock(QTextCursor& cursor)
{
    if (!isCollapsedBlock(cursor.block()))
        return;
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
}

QTextBlock blockAboveArea(const QTextDocument& document, const QRectF& area)
{
    const QTextBlock first
        = document.findBlock(std::max(document.documentLayout()->hitTest(QPointF(0, area.top()), Qt::FuzzyHit), 0));
    return first.previous().isValid() ? first.previous() : first;
}

} // namespace tarnwick
