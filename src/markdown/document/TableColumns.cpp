#include "markdown/document/TableColumns.h"

#include <QTextDocument>
#include <QTextTable>

#include <numeric>

namespace tarnwick {

namespace {

// Widths that fit `available`: columns narrower than an even share keep their natural width, the
// others share what is left in proportion to theirs, but none gets less than its minimum (its
// longest word), so that words are not broken while the table can squeeze. When even the minimums
// do not fit, they share the width in proportion.
QList<qreal> fittedWidths(const QList<qreal>& natural, const QList<qreal>& minimum, qreal available)
{
    const qreal minimumTotal = std::accumulate(minimum.begin(), minimum.end(), 0.0);
    if (minimumTotal >= available) {
        QList<qreal> widths;
        for (const qreal width : minimum)
            widths.append(width * available / minimumTotal);
        return widths;
    }
    QList<qreal> widths = natural;
    QList<qsizetype> open(natural.size());
    std::iota(open.begin(), open.end(), 0);
    qreal remaining = available;
    while (!open.isEmpty()) {
        const qreal share = remaining / static_cast<qreal>(open.size());
        QList<qsizetype> wide;
        for (const qsizetype column : open) {
            if (natural[column] <= share)
                remaining -= natural[column];
            else
                wide.append(column);
        }
        if (wide.size() < open.size()) {
            open = wide;
            continue;
        }
        const qreal wideTotal = std::accumulate(
            wide.begin(), wide.end(), 0.0, [&](qreal sum, qsizetype column) { return sum + natural[column]; });
        // A column whose share is below its minimum takes its minimum; the others share the rest.
        const qreal sharing = remaining;
        QList<qsizetype> shared;
        for (const qsizetype column : wide) {
            widths[column] = natural[column] * sharing / wideTotal;
            if (widths[column] < minimum[column]) {
                widths[column] = minimum[column];
                remaining -= minimum[column];
            } else {
                shared.append(column);
            }
        }
        if (shared.size() == wide.size())
            break;
        open = shared;
    }
    return widths;
}

// Chunk properties: what the columns need, to fit them again.
constexpr int naturalWidthsProperty = QTextFormat::UserProperty + 0x180;
constexpr int minimumWidthsProperty = QTextFormat::UserProperty + 0x181;

QList<qreal> widthsProperty(const QTextFormat& format, int property)
{
    return format.property(property).value<QList<qreal>>();
}

} // namespace

void setFormatColumns(QTextTableFormat& format, const TableColumns& columns)
{
    format.setWidth(columns.tableWidth);
    format.setColumnWidthConstraints(columns.widths);
    format.setProperty(naturalWidthsProperty, QVariant::fromValue(columns.natural));
    format.setProperty(minimumWidthsProperty, QVariant::fromValue(columns.minimum));
}

TableColumns fittedColumns(const QList<qreal>& natural, const QList<qreal>& minimum, qreal available)
{
    const qreal total = std::accumulate(natural.begin(), natural.end(), 0.0);
    const QList<qreal> widths
        = available > 1 && total > available ? fittedWidths(natural, minimum, available) : natural;
    const qreal shown = std::accumulate(widths.begin(), widths.end(), 0.0);
    TableColumns columns;
    columns.tableWidth = QTextLength(
        QTextLength::PercentageLength, available > 1 ? std::min(100.0, 100.0 * shown / available) : 100.0);
    for (const qreal width : widths)
        columns.widths.append(QTextLength(QTextLength::PercentageLength, 100.0 * width / shown));
    columns.natural = natural;
    columns.minimum = minimum;
    return columns;
}

bool setTableColumns(QTextTable& chunk, const TableColumns& columns)
{
    const QTextTableFormat before = chunk.format();
    QTextTableFormat format = before;
    setFormatColumns(format, columns);
    if (format == before)
        return false;
    chunk.setFormat(format);
    return true;
}

bool refitTableColumns(QTextDocument& document, qreal width)
{
    bool changed = false;
    // One change for the document's layout, not one per chunk.
    QTextCursor edit(&document);
    edit.beginEditBlock();
    const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
    for (QTextFrame* frame : frames) {
        auto* chunk = qobject_cast<QTextTable*>(frame);
        if (!chunk)
            continue;
        const QTextTableFormat format = chunk->format();
        const QList<qreal> natural = widthsProperty(format, naturalWidthsProperty);
        if (natural.isEmpty())
            continue;
        const QList<qreal> minimum = widthsProperty(format, minimumWidthsProperty);
        changed = setTableColumns(*chunk, fittedColumns(natural, minimum, width - format.leftMargin())) || changed;
    }
    edit.endEditBlock();
    return changed;
}

} // namespace tarnwick
