/*
 * Works out the geometry of a code block from the body font and the block's indent. frameFormat()
 * reserves the room in the document, and boxRect() and then headerRect() find the painted areas
 * again from the laid-out frame. Both sides use the same constants, so reserved room and painting
 * move together.
 */
#include "markdown/document/CodeBlockLayout.h"

#include <QFontMetricsF>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

constexpr qreal spacingAbove = 8;
constexpr qreal spacingBelow = 18;
constexpr qreal headerSidePadding = 14;
constexpr qreal headerTopPadding = 12;
constexpr qreal headerBottomPadding = 4;
constexpr qreal codePaddingEm = 0.85;

qreal headerHeight(const QFont& bodyFont)
{
    return headerTopPadding + std::ceil(QFontMetricsF(CodeBlockLayout::captionFont(bodyFont)).height())
        + headerBottomPadding;
}

} // namespace

QString CodeBlockLayout::languageLabel(const std::optional<QString>& hint)
{
    if (!hint || hint->trimmed().isEmpty())
        return u"CODE"_s;
    return hint->toUpper();
}

QFont CodeBlockLayout::captionFont(const QFont& bodyFont)
{
    QFont font = bodyFont;
    // In whole pixels and at least 1, as setPixelSize() takes nothing smaller: a 16 pixel body
    // font gives 12.8, so 13.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(bodyFont.pixelSize() * 0.8))));
    font.setWeight(QFont::DemiBold);
    return font;
}

QTextFrameFormat CodeBlockLayout::frameFormat(const QFont& bodyFont, qreal leftIndent)
{
    QTextFrameFormat format;
    // The header lies inside this margin: a caption 16 high makes it 8 + (12 + 16 + 4) = 40.
    format.setTopMargin(spacingAbove + headerHeight(bodyFont));
    format.setBottomMargin(spacingBelow);
    format.setLeftMargin(leftIndent);
    format.setRightMargin(0);
    format.setPadding(codePaddingEm * bodyFont.pixelSize());
    format.setBorder(0);
    return format;
}

QRectF CodeBlockLayout::boxRect(const QRectF& frameRect, qreal leftIndent)
{
    return frameRect.adjusted(leftIndent, spacingAbove, 0, -spacingBelow);
}

QRectF CodeBlockLayout::headerRect(const QRectF& boxRect, const QFont& bodyFont)
{
    // headerHeight() counts both paddings, so taking them off leaves the caption's own height.
    return QRectF(boxRect.left() + headerSidePadding, boxRect.top() + headerTopPadding,
        boxRect.width() - 2 * headerSidePadding, headerHeight(bodyFont) - headerTopPadding - headerBottomPadding);
}

} // namespace tarnwick
