/*
 * A plain text label that wraps and paints its own lines instead of leaving that to QLabel, which
 * still stores the text. lines() is the centre: heightForWidth() counts its result and
 * paintEvent() draws it, so the height asked for and the lines shown agree. The result is cached
 * for one width, and whatever changes the text, font or line mode has to go through invalidate().
 * Single-line mode takes precedence over a maximum line count.
 */
#include "conversation/text/WrappingLabel.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace tarnwick {

namespace {

// Line feeds break lines in a text layout only as line separators.
QString withLineSeparators(QString text)
{
    // Swaps one character for one, so positions in the laid-out text are also valid in the
    // original; lines() relies on this when it cuts the last line out of the content.
    return text.replace(u'\n', QChar::LineSeparator);
}

QString withoutBreaks(QString text)
{
    return text.replace(u'\n', u' ').replace(QChar::LineSeparator, u' ');
}

} // namespace

WrappingLabel::WrappingLabel(const QString& text, ChromeColour colour, const QFont& font, QWidget* parent)
    : QLabel(parent),
      m_colour(colour)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    QLabel::setText(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingLabel::setText(const QString& text)
{
    QLabel::setText(text);
    invalidate();
}

void WrappingLabel::setMaximumLines(int maximumLines)
{
    // 0 means no limit, and negative values are taken as 0.
    m_maximumLines = std::max(0, maximumLines);
    invalidate();
}

void WrappingLabel::setSingleLine(Qt::TextElideMode mode)
{
    m_singleLine = mode;
    QSizePolicy policy = sizePolicy();
    // One line has the same height at every width, so the layout need not ask for it.
    policy.setHeightForWidth(false);
    setSizePolicy(policy);
    invalidate();
}

void WrappingLabel::setColour(ChromeColour colour)
{
    m_colour = colour;
    // A colour does not affect wrapping, so the cached lines stay and a repaint is enough.
    update();
}

QStringList WrappingLabel::lines(int width) const
{
    if (m_lines && m_lines->first == width)
        return m_lines->second;
    const QFontMetrics metrics(font());
    const QString content = text();
    QStringList result;
    if (m_singleLine) {
        result.append(metrics.elidedText(withoutBreaks(content), *m_singleLine, width));
    } else {
        const QString laidOut = withLineSeparators(content);
        const QList<LineRange> ranges = wrappedLines(laidOut, width);
        for (const LineRange& range : ranges) {
            // With a maximum of 3 and 5 wrapped lines, two are shown as they are and the third
            // runs from its own start to the end of the text, elided. With exactly 3 wrapped lines
            // nothing is cut here.
            if (m_maximumLines > 0 && result.size() + 1 == m_maximumLines && ranges.size() > m_maximumLines) {
                // The last line takes whatever is left, elided at its end.
                result.append(metrics.elidedText(withoutBreaks(content.mid(range.start)), Qt::ElideRight, width));
                break;
            }
            QString shown = laidOut.mid(range.start, range.length);
            // A range can include the separator that ended its line, which must not be drawn.
            shown.remove(QChar::LineSeparator);
            result.append(shown);
        }
    }
    // At least one line is returned, so an empty label keeps the height of one.
    if (result.isEmpty())
        result.append(QString());
    m_lines = std::pair(width, result);
    return result;
}

QList<WrappingLabel::LineRange> WrappingLabel::wrappedLines(const QString& laidOut, int width) const
{
    QTextLayout layout(laidOut, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<LineRange> ranges;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Margins wider than the label make the width zero or negative, hence the lower bound.
        line.setLineWidth(std::max(1, width));
        ranges.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return ranges;
}

bool WrappingLabel::showsWholeText(int width) const
{
    if (m_singleLine)
        return QFontMetrics(font()).horizontalAdvance(withoutBreaks(text())) <= width;
    // Counts the uncapped ranges, since lines() stops at the maximum and cannot tell whether text
    // was left over.
    return m_maximumLines == 0 || wrappedLines(withLineSeparators(text()), width).size() <= m_maximumLines;
}

QSize WrappingLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    int natural = 0;
    for (const QString& line : text().split(u'\n'))
        natural = std::max(natural, metrics.horizontalAdvance(line));
    const QMargins margins = contentsMargins();
    // horizontalAdvance() gives whole pixels while the layout wraps by fractional widths; the
    // extra pixel keeps the widest line from wrapping at the label's own hint.
    const int width = natural + 1 + margins.left() + margins.right();
    return {width, m_singleLine ? metrics.height() + margins.top() + margins.bottom() : heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    // Room for one wide letter and an ellipsis, or less when the whole text is narrower than that.
    return {std::min(sizeHint().width(),
                metrics.horizontalAdvance(QStringLiteral("M\u2026")) + margins.left() + margins.right()),
        metrics.height() + margins.top() + margins.bottom()};
}

int WrappingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics(font());
    // Must equal the contentsRect() width used for painting, or the height would be computed for a
    // different wrapping.
    const auto count = static_cast<int>(lines(width - margins.left() - margins.right()).size());
    return count * metrics.lineSpacing() + margins.top() + margins.bottom();
}

bool WrappingLabel::event(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        invalidate();
    return QLabel::event(event);
}

void WrappingLabel::invalidate()
{
    m_lines.reset();
    updateGeometry();
    update();
}

void WrappingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_colour.resolved(palette()));
    painter.setFont(font());
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    // drawText() takes the baseline, so the first line starts one ascent below the top.
    int y = area.top() + metrics.ascent();
    for (const QString& line : lines(area.width())) {
        // QRect::right() is one less than the true edge: in an area from 0 that is 100 wide, a
        // line of 40 starts at 99 + 1 - 40 = 60.
        const int x
            = layoutDirection() == Qt::RightToLeft ? area.right() + 1 - metrics.horizontalAdvance(line) : area.left();
        painter.drawText(x, y, line);
        y += metrics.lineSpacing();
    }
}

} // namespace tarnwick
