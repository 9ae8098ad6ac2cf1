#pragma once

#include "markdown/document/MarkdownRun.h"
#include "markdown/document/MarkdownStyle.h"

#include <QList>
#include <QPointer>
#include <QTextCursor>
#include <QTextLength>

#include <md4c.h>

#include <optional>

class QTextDocument;
class QTextTable;

namespace tarnwick {

// Columns that need these widths, fitted into `available` pixels (none: at their natural widths).
TableColumns fittedColumns(const QList<qreal>& natural, const QList<qreal>& minimum, qreal available);

// Gives a chunk of a table these columns; false when it had them.
bool setTableColumns(QTextTable& chunk, const TableColumns& columns);

// Fits the columns of every table in `document` into `width` again, as if their answer had been
// laid in at that width; false when none changed.
bool refitTableColumns(QTextDocument& document, qreal width);

// Lays a table into the document cell by cell as md4c reports it. Its columns fit what every row
// needs, the rows of the tables it goes on with included. A reader sees at most
// `maximumColumns` columns; a wider table ends in a column marked "…". Rows go into tables of at
// most `rowsPerChunk` rows each, one below the other, so that a change re-lays out one chunk and a
// long table is laid out piece by piece. Trailing empty cells of a row (md4c fills a short row up
// to the table's width) become one cell.
//
// A table that may still grow keeps room: hidden rows up to a whole multiple of `rowsPerSegment`,
// so that rows arriving later are written into cells already there. Qt 6.4 scans every frame of
// the document again whenever a table cell is inserted or removed (measured: the scan grows with
// the answer), while writing into a cell costs what it writes.
class TableWriter {
public:
    static constexpr int maximumColumns = 12;
    static constexpr int rowsPerChunk = 4;
    static constexpr int rowsPerSegment = 4 * rowsPerChunk;

    TableWriter(const MarkdownStyle& style, const MarkdownFormats& formats);

    // Starts a table whose rows go after the block of `cursor`, or into the chunks of `refill`. A
    // table that goes on with one laid in before leaves its header row out; `before` is what the
    // rows of that one need. A table that `grows` keeps room for more rows, and its last row stays
    // as written.
    void begin(const QTextCursor& cursor, const MD_BLOCK_TABLE_DETAIL* detail, qreal leftIndent, bool continued = false,
        std::optional<TableMeasure> before = std::nullopt, bool grows = false, const TableRefill* refill = nullptr);
    bool active() const { return m_columns > 0 && m_nested == 0; }
    void setHead(bool head) { m_head = head; }
    void enterRow();
    void leaveRow();
    // A cursor in the next cell, or nothing when that cell is not shown.
    std::optional<QTextCursor> enterCell(MD_ALIGN align);
    // The format of text in the current cell.
    QTextCharFormat cellTextFormat() const;
    // Content laid into the current cell: it is not empty, and the columns are measured by it.
    void noteCellText(const QString& text, const QTextCharFormat& format);
    // Content of this width that cannot wrap (an image, a formula).
    void noteCellWidth(qreal width);
    // Ends the table; true when one was laid in, so that the text goes on after it.
    bool end();
    // The last chunk laid in, if any.
    QTextTable* lastChunk() const { return m_lastChunk; }
    // Every chunk of the last table, those kept as room included, and the rows it shows.
    const QList<QPointer<QTextTable>>& chunks() const { return m_chunks; }
    int rowsShown() const { return m_row + 1; }
    // The rows to write again did not fit the chunks given.
    bool refillFailed() const { return m_refillFailed; }
    // The column widths the last table was given; nothing before the first row.
    const std::optional<TableColumns>& columns() const { return m_appliedColumns; }
    // What the rows of the last table need, and the rows before its last one.
    const TableMeasure& measure() const { return m_measure; }
    const TableMeasure& measureBeforeLastRow() const { return m_measureBeforeRow; }
    // The last table went on with one laid in before.
    bool continued() const { return m_continued; }
    // Cells laid in so far by all tables, merged ones included, for the cost of a rendering.
    int cellCount() const { return m_cellCount; }

private:
    void noteCellContent(qreal width, qreal unbreakable);
    QTextTable* insertChunk(int rows);
    void startChunk();
    bool enterRefilledRow();
    void clearRow(QTextTable* chunk, int row) const;
    void hideRows(QTextTable* chunk, int from, int to) const;
    void keepRoom();
    void endRefill();
    void setBottomMargin(QTextTable* chunk, qreal margin) const;
    void applyColumns();
    TableColumns measuredColumns() const;
    // The format of a chunk; the first one of a table keeps the table's distance from the text above.
    QTextTableFormat chunkFormat(bool first) const;

    const MarkdownStyle& m_style;
    const MarkdownFormats& m_formats;
    QTextCursor m_start;
    qreal m_leftIndent = 0;
    int m_columns = 0; // shown, the marker column included
    bool m_truncated = false;
    bool m_continued = false;
    bool m_grows = false;
    const TableRefill* m_refill = nullptr;
    bool m_refillFailed = false;
    QList<QPointer<QTextTable>> m_chunks;
    int m_declaredRows = 0;
    int m_nested = 0; // tables begun inside this one: md4c never nests them
    QTextTable* m_chunk = nullptr;
    QTextTable* m_lastChunk = nullptr;
    int m_row = -1; // in the whole table
    int m_chunkRow = -1; // in the current chunk
    int m_column = -1;
    int m_lastFilledColumn = -1; // in the current row
    bool m_head = false;
    bool m_rowStarted = false;
    TableMeasure m_measure;
    TableMeasure m_measureBeforeRow; // before the current row
    qreal m_cellWidth = 0; // of the current cell
    std::optional<TableColumns> m_appliedColumns;
    int m_cellCount = 0;
};

} // namespace tarnwick
