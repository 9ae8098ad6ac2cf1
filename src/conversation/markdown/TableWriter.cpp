/*
 * Fills a QTextTable from a stream of begin, row, cell and end events. begin() inserts the whole
 * grid at once from the announced counts, then enterRow() and enterCell() advance a position in it
 * and hand out a cursor for each cell. m_table is set only between begin() and end(), and only
 * when the grid has at least one row and one column.
 */
#include "conversation/markdown/TableWriter.h"

#include <QTextTable>

namespace tarnwick {

TableWriter::TableWriter(const MarkdownStyle& style, const MarkdownFormats& formats)
    : m_style(style),
      m_formats(formats)
{
}

void TableWriter::begin(QTextCursor& cursor, const MD_BLOCK_TABLE_DETAIL* detail, qreal leftIndent)
{
    // A table inside a table is only counted, so that its rows and cells are ignored and its end()
    // does not close the outer one.
    if (m_table) {
        ++m_nested;
        return;
    }
    const int rows = detail ? static_cast<int>(detail->head_row_count + detail->body_row_count) : 0;
    const int columns = detail ? static_cast<int>(detail->col_count) : 0;
    // Both start one before the first index, because enterRow() and enterCell() advance before the
    // position is used.
    m_row = -1;
    m_column = -1;
    m_head = false;
    if (rows <= 0 || columns <= 0)
        return;
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderBrush(m_style.palette.color(QPalette::Mid));
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(0.4 * m_formats.em);
    format.setLeftMargin(leftIndent);
    format.setBottomMargin(0.8 * m_formats.em);
    m_table = cursor.insertTable(rows, columns, format);
}

void TableWriter::enterRow()
{
    if (m_nested > 0)
        return;
    ++m_row;
    m_column = -1;
}

std::optional<QTextCursor> TableWriter::enterCell(MD_ALIGN align)
{
    if (m_nested > 0)
        return std::nullopt;
    ++m_column;
    // Covers a table that was never inserted, a cell before the first row, and more rows or cells
    // than were announced.
    if (!m_table || m_row < 0 || m_row >= m_table->rows() || m_column >= m_table->columns())
        return std::nullopt;
    QTextTableCell cell = m_table->cellAt(m_row, m_column);
    if (m_head) {
        QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        cellFormat.setBackground(m_formats.codeBackground);
        cell.setFormat(cellFormat);
    }
    QTextCursor cursor = cell.firstCursorPosition();
    QTextBlockFormat blockFormat;
    blockFormat.setAlignment(align == MD_ALIGN_CENTER ? Qt::AlignHCenter
            : align == MD_ALIGN_RIGHT                 ? Qt::AlignRight
                                                      : Qt::AlignLeft);
    // Alignment belongs to the block, so it is set on the cell's first block before text goes in.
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

bool TableWriter::end()
{
    if (m_nested > 0) {
        --m_nested;
        return false;
    }
    // Clears the pointer while reporting whether a table had been inserted; the document keeps
    // owning the table.
    return std::exchange(m_table, nullptr) != nullptr;
}

} // namespace tarnwick
