#pragma once

#include "markdown/document/MarkdownRun.h"
#include "markdown/document/MarkdownStyle.h"
#include "markdown/document/TableColumns.h"

#include <QList>
#include <QPointer>
#include <QTextCursor>

#include <md4c.h>

#include <optional>

class QTextDocument;
class QTextTable;

namespace tarnwick {

// Lays a table into the document cell by cell as md4c reports it, and keeps the open table (what
// the next run may go on with) up to date. Its columns fit what every row needs, the rows of the
// tables it goes on with included, whose chunks take them too. A reader sees at most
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

    TableWriter(const MarkdownStyle& style, const MarkdownFormats& formats, OpenTable& openTable);

    // How a table begins.
    struct Start {
        // It goes on with the open table: it leaves its header row out.
        bool continued = false;
        // It keeps room for more rows, and its last row stays as written.
        bool grows = false;
        // Its rows go into the chunks of the open table, from the last row these show on.
        bool refills = false;
    };
    // Starts a table whose rows go after the block of `cursor`, or into the open table's chunks.
    void begin(const QTextCursor& cursor, const MD_BLOCK_TABLE_DETAIL* detail, qreal leftIndent, Start start);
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
    // Ends the table; true when one was laid in, so that the text goes on after it. It is the open
    // table then.
    bool end();
    // The last chunk laid in, if any.
    QTextTable* lastChunk() const { return m_lastChunk; }
    // The rows to write again did not fit the open table's chunks.
    bool refillFailed() const { return m_refillFailed; }
    // Cells laid in so far by all tables, merged ones included, for the cost of a rendering.
    int cellCount() const { return m_cellCount; }

private:
    // Rows from `firstRow` on are written again into the open table's chunks. Rows before it are
    // read but left as they are.
    struct Refill {
        int firstRow = 0;
        int rowsShown = 0; // before
    };

    int rowsShown() const { return m_row + 1; }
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
    // The chunks of the tables it goes on from take its columns.
    void spreadColumns() const;
    void updateOpenTable();
    TableColumns measuredColumns() const;
    // The format of a chunk; the first one of a table keeps the table's distance from the text above.
    QTextTableFormat chunkFormat(bool first) const;

    const MarkdownStyle& m_style;
    const MarkdownFormats& m_formats;
    OpenTable& m_openTable;
    QTextCursor m_start;
    qreal m_leftIndent = 0;
    int m_columns = 0; // shown, the marker column included
    bool m_truncated = false;
    bool m_continued = false;
    bool m_grows = false;
    std::optional<Refill> m_refill;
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
