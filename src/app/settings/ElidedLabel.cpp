/*
 * Paints label text that is wrapped and elided by its own rules. lines() breaks the text for a
 * given width, and painting, displayedText() and heightForWidth() all go through it, so the
 * measured height fits what is drawn. A single line is elided in the mode given at construction;
 * several lines are wrapped, and only the last is elided.
 */
#include "app/settings/ElidedLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace tarnwick {

// The maximum is raised to at least 1: with 0, the last-line test in lines() would never match and
// the text would grow without limit.
ElidedLabel::ElidedLabel(int maximumLines, Qt::TextElideMode elideMode, QWidget* parent)
    : QLabel(parent),
      m_maximumLines(std::max(1, maximumLines)),
      m_elideMode(elideMode)
{
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(m_maximumLines > 1);
    setSizePolicy(policy);
}

void ElidedLabel::setColour(ChromeColour colour)
{
    m_colour = colour;
    update();
}

QString ElidedLabel::displayedText() const
{
    return lines(contentsRect().width()).join(u'\n');
}

QStringList ElidedLabel::lines(int width) const
{
    const QFontMetrics metrics = fontMetrics();
    const QString content = text();
    // Line feeds become spaces, since the whole text has to fit on one line.
    if (m_maximumLines == 1)
        return {metrics.elidedText(QString(content).replace(u'\n', u' '), m_elideMode, width)};

    QTextLayout layout(content, font());
    QTextOption option;
    // A word wider than the label is broken inside rather than running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList result;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // size() + 1 is the number of the line being laid out. With a maximum of 2, the first pass
        // has 0 + 1 and adds a wrapped line; the second has 1 + 1 and takes the rest.
        if (result.size() + 1 == m_maximumLines) {
            // The last line takes whatever is left, elided at its end.
            const QString rest = content.mid(line.textStart()).replace(u'\n', u' ');
            result.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        result.append(content.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    // Asks for the width of the whole text unwrapped; at less than that, lines() wraps or elides.
    const int width = metrics.horizontalAdvance(text()) + margins.left() + margins.right();
    const int height
        = hasHeightForWidth() ? heightForWidth(width) : metrics.height() + margins.top() + margins.bottom();
    return {width, height};
}

// Only an ellipsis wide, so a layout can shrink the label and a long text does not force the
// window wider.
QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + margins.left() + margins.right(),
        fontMetrics().height() + margins.top() + margins.bottom()};
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // The margins come off first because the text is wrapped within them. At least one line is
    // counted, so an empty text keeps a line's height; two lines at a spacing of 15 without
    // margins give 30.
    const auto count = static_cast<int>(std::max<qsizetype>(1, lines(width - margins.left() - margins.right()).size()));
    return count * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

// QLabel's own painting is not called, as it would draw the full text as well; its alignment
// setting therefore has no effect here.
void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_colour.resolved(palette()));
    painter.setFont(font());
    const QRect area = contentsRect();
    const QFontMetrics metrics = fontMetrics();
    // drawText() takes the baseline, not the top of the line, hence the ascent.
    int y = area.top() + metrics.ascent();
    for (const QString& line : lines(area.width())) {
        // Right-to-left layouts need each line's start computed from its own width, so that the
        // lines end at the right edge.
        const int x
            = layoutDirection() == Qt::RightToLeft ? area.right() - metrics.horizontalAdvance(line) : area.left();
        painter.drawText(x, y, line);
        y += metrics.lineSpacing();
    }
}

} // namespace tarnwick
