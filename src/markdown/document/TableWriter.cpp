#include "markdown/document/TableWriter.h"

#include "markdown/document/TableColumns.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

constexpr qreal cellPaddingEm = 0.4;
constexpr qreal minimumColumnEm = 2.0;
// Room beyond a cell's measured text, so that the text laid out in it does not wrap (nor its
// longest word break).
constexpr qreal columnSlackEm = 1.0;
constexpr qreal bottomMarginEm = 0.8;
// Qt lays a frame out right below the block before it, whose bottom margin it leaves out: a table
// keeps a paragraph's distance from the text above it itself, as a code box does.
constexpr qreal topMarginEm = 0.6;

// The width of the longest run of `text` without white space.
qreal longestWordWidth(const QString& text, const QFontMetricsF& metrics, qreal wholeWidth)
{
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
        return wholeWidth;
    qreal longest = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text[i].isSpace())
            continue;
        if (i > start)
            longest = std::max(longest, metrics.horizontalAdvance(text.sliced(start, i - start)));
        start = i + 1;
    }
    return longest;
}

// The measure with exactly `columns` columns.
TableMeasure resized(TableMeasure measure, int columns)
{
    measure.natural.resize(columns, 0);
    measure.words.resize(columns, 0);
    return measure;
}

} // namespace

TableWriter::TableWriter(const MarkdownStyle& style, const MarkdownFormats& formats, OpenTable& openTable)
    : m_style(style),
      m_formats(formats),
      m_openTable(openTable)
{
}

void TableWriter::begin(const QTextCursor& cursor, const MD_BLOCK_TABLE_DETAIL* detail, qreal leftIndent, Start start)
{
    if (m_columns > 0 || m_nested > 0) {
        ++m_nested;
        return;
    }
    const unsigned reported = detail ? detail->col_count : 0;
    m_truncated = reported > maximumColumns;
    m_columns = static_cast<int>(std::min<unsigned>(reported, maximumColumns)) + (m_truncated ? 1 : 0);
    const qint64 rows
        = detail ? (start.continued ? 0 : qint64(detail->head_row_count)) + qint64(detail->body_row_count) : 0;
    m_declaredRows = static_cast<int>(std::min<qint64>(rows, std::numeric_limits<int>::max()));
    m_start = cursor;
    m_leftIndent = leftIndent;
    m_chunk = nullptr;
    m_row = -1;
    m_chunkRow = -1;
    m_column = -1;
    m_head = false;
    m_rowStarted = false;
    m_continued = start.continued;
    m_grows = start.grows;
    m_refill.reset();
    m_refillFailed = false;
    m_chunks.clear();
    // What the rows before need: those of the table it goes on with, or those before the first to
    // write again.
    std::optional<TableMeasure> before = m_continued ? m_openTable.measure : std::nullopt;
    if (start.refills) {
        m_refill = Refill {m_openTable.rows - 1, m_openTable.rows};
        m_chunks = m_openTable.chunks;
        before = m_openTable.measureBeforeLastRow;
    }
    m_measure = resized(before.value_or(TableMeasure {}), m_columns);
    m_measureBeforeRow = m_measure;
    // Chunks begin with the columns of the rows before, which these rows only widen.
    m_appliedColumns.reset();
    if (before)
        m_appliedColumns = measuredColumns();
}

QTextTableFormat TableWriter::chunkFormat(bool first) const
{
    QTextTableFormat format;
    // Cells draw the borders, each line once (see leaveRow): Qt 6.4's collapsed borders look up
    // every neighbouring cell of every cell drawn or laid out, which made up most of a table's cost.
    format.setBorder(0);
    format.setBorderCollapse(false);
    format.setCellSpacing(0);
    format.setCellPadding(cellPaddingEm * m_formats.em);
    format.setLeftMargin(m_leftIndent);
    const bool textAbove = first && !m_continued && m_start.position() > 0;
    format.setTopMargin(textAbove ? topMarginEm * m_formats.em : 0);
    format.setBottomMargin(0);
    if (m_appliedColumns)
        setFormatColumns(format, *m_appliedColumns);
    return format;
}

// A chunk below the current one, or at the table's start.
QTextTable* TableWriter::insertChunk(int rows)
{
    QTextCursor at = m_start;
    if (m_chunk) {
        at = QTextCursor(m_chunk->document());
        at.setPosition(m_chunk->lastPosition() + 1);
        collapseEmptyBlock(at);
    }
    QTextTable* chunk = at.insertTable(rows, m_columns, chunkFormat(!m_chunk));
    m_chunks.append(chunk);
    return chunk;
}

void TableWriter::startChunk()
{
    // A growing table's chunks are whole: rows that arrive later are written into them.
    const int rows = m_grows ? rowsPerChunk : std::clamp(m_declaredRows - m_row, 1, rowsPerChunk);
    m_chunk = insertChunk(rows);
    m_chunkRow = -1;
}

// Rows before the first to write again are read and left as they are; the others are emptied.
bool TableWriter::enterRefilledRow()
{
    if (m_row < m_refill->firstRow)
        return false;
    const qsizetype index = m_row / rowsPerChunk;
    QTextTable* chunk = index < m_chunks.size() ? m_chunks[index].data() : nullptr;
    if (!chunk || chunk->columns() != m_columns || chunk->rows() != rowsPerChunk) {
        m_refillFailed = true;
        return false;
    }
    m_chunk = chunk;
    m_chunkRow = m_row % rowsPerChunk;
    for (int column = 0; column < m_columns; ++column) {
        const QTextTableCell cell = chunk->cellAt(m_chunkRow, column);
        if (cell.rowSpan() != 1 || cell.columnSpan() != 1) {
            m_refillFailed = true;
            return false;
        }
    }
    clearRow(chunk, m_chunkRow);
    return true;
}

void TableWriter::clearRow(QTextTable* chunk, int row) const
{
    for (int column = 0; column < m_columns; column += std::max(1, chunk->cellAt(row, column).columnSpan())) {
        const QTextTableCell cell = chunk->cellAt(row, column);
        QTextCursor content(chunk->document());
        content.setPosition(cell.firstPosition());
        content.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
        content.removeSelectedText();
        content.setBlockFormat(QTextBlockFormat());
    }
}

// Rows `from` to `to` of `chunk` take no room and show nothing.
void TableWriter::hideRows(QTextTable* chunk, int from, int to) const
{
    QTextTableCellFormat cellFormat;
    cellFormat.setBorder(0);
    cellFormat.setPadding(0);
    QTextBlockFormat blockFormat;
    blockFormat.setLineHeight(0, QTextBlockFormat::FixedHeight);
    for (int row = from; row < std::min(to, chunk->rows()); ++row) {
        for (int column = 0; column < m_columns; ++column) {
            QTextTableCell cell = chunk->cellAt(row, column);
            cell.setFormat(cellFormat);
            cell.firstCursorPosition().setBlockFormat(blockFormat);
        }
    }
}

// Hidden rows after the last one, up to a whole segment's rows.
void TableWriter::keepRoom()
{
    hideRows(m_chunk, m_chunkRow + 1, rowsPerChunk);
    const int room = (rowsShown() + rowsPerSegment - 1) / rowsPerSegment * rowsPerSegment;
    QTextTable* last = m_chunk;
    for (auto laid = m_chunks.size() * rowsPerChunk; laid < room; laid += rowsPerChunk) {
        m_chunk = insertChunk(rowsPerChunk);
        hideRows(m_chunk, 0, rowsPerChunk);
    }
    m_chunk = last;
}

// Rows shown before but no longer are hidden again; the space below the table follows its last row.
// A table that no longer grows keeps no room: it must fill its chunks.
void TableWriter::endRefill()
{
    // A row left as it was must not become the last one: it may have been closed off.
    if ((!m_grows && rowsShown() < m_chunks.size() * rowsPerChunk) || m_row < m_refill->firstRow) {
        m_refillFailed = true;
        return;
    }
    for (int row = m_row + 1; row < m_refill->rowsShown; ++row) {
        if (QTextTable* chunk = m_chunks.value(row / rowsPerChunk)) {
            clearRow(chunk, row % rowsPerChunk);
            hideRows(chunk, row % rowsPerChunk, row % rowsPerChunk + 1);
        }
    }
    QTextTable* before = m_chunks.value((m_refill->rowsShown - 1) / rowsPerChunk);
    m_chunk = m_chunks.value(m_row / rowsPerChunk);
    if (before && before != m_chunk)
        setBottomMargin(before, 0);
    if (m_chunk)
        setBottomMargin(m_chunk, bottomMarginEm * m_formats.em);
}

void TableWriter::setBottomMargin(QTextTable* chunk, qreal margin) const
{
    QTextTableFormat format = chunk->format();
    if (format.bottomMargin() == margin)
        return;
    format.setBottomMargin(margin);
    chunk->setFormat(format);
}

void TableWriter::enterRow()
{
    if (m_nested > 0 || m_columns == 0)
        return;
    leaveRow();
    // A table that goes on with one laid in before shows only its body rows.
    if (m_head && m_continued)
        return;
    ++m_row;
    if (m_refill) {
        if (!enterRefilledRow())
            return;
    } else if (++m_chunkRow; !m_chunk || m_chunkRow >= rowsPerChunk) {
        startChunk();
        m_chunkRow = 0;
    } else if (m_chunkRow >= m_chunk->rows()) {
        m_chunk->appendRows(1);
    }
    m_rowStarted = true;
    m_measureBeforeRow = m_measure;
    m_column = -1;
    m_lastFilledColumn = -1;
    if (m_truncated && m_head)
        m_chunk->cellAt(m_chunkRow, m_columns - 1).firstCursorPosition().insertText(u"\u2026"_s, cellTextFormat());
}

void TableWriter::leaveRow()
{
    if (m_nested > 0 || !m_rowStarted || !m_chunk)
        return;
    m_rowStarted = false;
    const int lastFilled = m_truncated && m_head ? m_columns - 1 : m_lastFilledColumn;
    const int empty = m_columns - 1 - lastFilled;
    // A short row ends in one empty cell, not in one per missing column; the last row of a growing
    // table may still be written.
    const bool mayGrow = m_grows && m_row + 1 >= m_declaredRows;
    if (empty >= 2 && !mayGrow)
        m_chunk->mergeCells(m_chunkRow, m_columns - empty, 1, empty);
    // Each line is drawn once: a cell draws its left and bottom lines, the table's first row its top
    // line and the last column its right one. A chunk below another goes on from its bottom line.
    QTextTableCellFormat cellFormat;
    cellFormat.setBorder(1);
    cellFormat.setBorderBrush(m_style.palette.color(QPalette::Mid));
    cellFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    cellFormat.setRightBorder(0);
    if (m_row > 0 || m_continued)
        cellFormat.setTopBorder(0);
    if (m_head)
        cellFormat.setBackground(m_formats.codeBackground);
    for (int column = 0; column < m_columns;) {
        QTextTableCell cell = m_chunk->cellAt(m_chunkRow, column);
        column += std::max(1, cell.columnSpan());
        QTextTableCellFormat format = cellFormat;
        if (column >= m_columns)
            format.setRightBorder(1);
        cell.setFormat(format);
    }
    m_cellCount += m_columns;
}

std::optional<QTextCursor> TableWriter::enterCell(MD_ALIGN align)
{
    if (m_nested > 0 || !m_rowStarted)
        return std::nullopt;
    ++m_column;
    m_cellWidth = 0;
    if (m_column >= m_columns - (m_truncated ? 1 : 0))
        return std::nullopt;
    QTextCursor cursor = m_chunk->cellAt(m_chunkRow, m_column).firstCursorPosition();
    QTextBlockFormat blockFormat;
    blockFormat.setAlignment(align == MD_ALIGN_CENTER ? Qt::AlignHCenter
            : align == MD_ALIGN_RIGHT                 ? Qt::AlignRight
                                                      : Qt::AlignLeft);
    cursor.setBlockFormat(blockFormat);
    return cursor;
}

QTextCharFormat TableWriter::cellTextFormat() const
{
    QTextCharFormat format = m_formats.text;
    if (m_head)
        format.setFontWeight(QFont::Bold);
    return format;
}

void TableWriter::noteCellText(const QString& text, const QTextCharFormat& format)
{
    const QFontMetricsF metrics(format.font());
    const qreal width = metrics.horizontalAdvance(text);
    noteCellContent(width, longestWordWidth(text, metrics, width));
}

void TableWriter::noteCellWidth(qreal width)
{
    noteCellContent(width, width);
}

void TableWriter::noteCellContent(qreal width, qreal unbreakable)
{
    if (m_column < 0 || m_column >= m_measure.natural.size())
        return;
    m_lastFilledColumn = std::max(m_lastFilledColumn, m_column);
    // A cell's runs add up; wrapped text is measured as if on one line.
    m_cellWidth += width;
    m_measure.natural[m_column] = std::max(m_measure.natural[m_column], m_cellWidth);
    m_measure.words[m_column] = std::max(m_measure.words[m_column], unbreakable);
}

TableColumns TableWriter::measuredColumns() const
{
    const qreal em = m_formats.em;
    QList<qreal> natural;
    QList<qreal> minimum;
    const qreal room = (2 * cellPaddingEm + columnSlackEm) * em;
    for (qsizetype column = 0; column < m_measure.natural.size(); ++column) {
        natural.append(std::max(minimumColumnEm * em, m_measure.natural[column] + room));
        minimum.append(std::max(minimumColumnEm * em, m_measure.words[column] + room));
    }
    return fittedColumns(natural, minimum, m_style.maximumImageWidth - m_leftIndent);
}

void TableWriter::applyColumns()
{
    m_appliedColumns = measuredColumns();
    for (QTextTable* chunk : std::as_const(m_chunks)) {
        if (chunk)
            setTableColumns(*chunk, *m_appliedColumns);
    }
}

bool TableWriter::end()
{
    if (m_nested > 0) {
        --m_nested;
        return false;
    }
    leaveRow();
    if (m_refill && m_columns > 0 && m_row >= 0) {
        endRefill();
        applyColumns();
    } else if (m_refill || !m_chunk || m_columns == 0) {
        m_refillFailed = m_refill.has_value();
        m_columns = 0;
        return false;
    } else {
        applyColumns();
        setBottomMargin(m_chunk, bottomMarginEm * m_formats.em);
        if (m_grows)
            keepRoom();
        else if (m_chunkRow + 1 < m_chunk->rows())
            m_chunk->removeRows(m_chunkRow + 1, m_chunk->rows() - m_chunkRow - 1);
    }
    if (m_continued)
        spreadColumns();
    updateOpenTable();
    m_columns = 0;
    m_lastChunk = std::exchange(m_chunk, nullptr);
    return true;
}

// They all had the same columns: the chunks of the run before tell whether earlier ones must change.
void TableWriter::spreadColumns() const
{
    const auto take = [this](const QList<QPointer<QTextTable>>& chunks) {
        bool changed = false;
        for (const QPointer<QTextTable>& chunk : chunks)
            changed = (chunk && setTableColumns(*chunk, *m_appliedColumns)) || changed;
        return changed;
    };
    // Chunks written again are the open table's own, which took them already.
    if (!m_refill && !take(m_openTable.chunks))
        return;
    for (qsizetype i = m_openTable.earlierChunks.size(); i-- > 0;) {
        if (!take(m_openTable.earlierChunks[i]))
            return;
    }
}

void TableWriter::updateOpenTable()
{
    if (!m_refill) {
        if (m_continued && m_openTable.measure)
            m_openTable.earlierChunks.append(m_openTable.chunks);
        else if (!m_continued)
            m_openTable.earlierChunks.clear();
    }
    m_openTable.measure = m_measure;
    m_openTable.measureBeforeLastRow = m_measureBeforeRow;
    m_openTable.chunks = m_chunks;
    m_openTable.rows = rowsShown();
}

} // namespace tarnwick
