#include "conversation/markdown/MarkdownStyle.h"

#include <QTextBlock>
#include <QTextCursor>

namespace tarnwick {

namespace {

QColor mixed(const QColor& base, const QColor& text, float textShare)
{
    const float baseShare = 1.0f - textShare;
    return QColor::fromRgbF(base.redF() * baseShare + text.redF() * textShare,
        base.greenF() * baseShare + text.greenF() * textShare, base.blueF() * baseShare + text.blueF() * textShare);
}

} // namespace

MarkdownFormats::MarkdownFormats(const MarkdownStyle& style)
    : em(style.font.pixelSize()),
      codeBackground(mixed(style.palette.color(QPalette::Base), style.palette.color(QPalette::Text), 0.08f)),
      quoteText(style.palette.color(QPalette::PlaceholderText))
{
    text.setFont(style.font);
    text.setForeground(style.palette.color(QPalette::Text));
    code = text;
    code.setFont(style.codeFont);
    code.setBackground(codeBackground);
}

void collapseEmptyBlock(QTextCursor& cursor)
{
    if (cursor.block().length() > 1)
        return;
    QTextBlockFormat format;
    format.setLineHeight(0, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(format);
}

} // namespace tarnwick
