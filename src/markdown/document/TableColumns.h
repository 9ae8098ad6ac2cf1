#pragma once

#include <QList>
#include <QTextLength>

class QTextDocument;
class QTextTable;
class QTextTableFormat;

namespace tarnwick {

// How the columns of a table are laid out: every chunk of the table gets the same widths, so the
// chunks line up as one table.
struct TableColumns {
    QTextLength tableWidth;
    QList<QTextLength> widths;
    // What each column needs, its padding included: its text on one line, and at least (its
    // longest word). The chunks keep them, so that their widths fit a new width to fill.
    QList<qreal> natural;
    QList<qreal> minimum;

    friend bool operator==(const TableColumns&, const TableColumns&) = default;
};

// Columns that need these widths, fitted into `available` pixels (none: at their natural widths).
TableColumns fittedColumns(const QList<qreal>& natural, const QList<qreal>& minimum, qreal available);

// Gives the format of a chunk these columns.
void setFormatColumns(QTextTableFormat& format, const TableColumns& columns);

// Gives a chunk of a table these columns; false when it had them.
bool setTableColumns(QTextTable& chunk, const TableColumns& columns);

// Fits the columns of every table in `document` into `width` again, as if their answer had been
// laid in at that width; false when none changed.
bool refitTableColumns(QTextDocument& document, qreal width);

} // namespace tarnwick
