#pragma once

#include "conversation/markdown/MarkdownStyle.h"

#include <QTextCursor>

#include <md4c.h>

#include <optional>

class QTextTable;

namespace tarnwick {

// Lays a table into the document cell by cell as md4c reports it.
class TableWriter {
public:
    TableWriter(const MarkdownStyle& style, const MarkdownFormats& formats);

    // Starts a table after the block of `cursor`.
    void begin(QTextCursor& cursor, const MD_BLOCK_TABLE_DETAIL* detail, qreal leftIndent);
    void setHead(bool head) { m_head = head; }
    void enterRow();
    // A cursor in the next cell, or nothing when that cell is not shown.
    std::optional<QTextCursor> enterCell(MD_ALIGN align);
    // The format of text in the current cell.
    QTextCharFormat cellTextFormat() const;
    // Ends the table; true when one was laid in, so that the text goes on after its frame.
    bool end();

private:
    const MarkdownStyle& m_style;
    const MarkdownFormats& m_formats;
    QTextTable* m_table = nullptr;
    int m_nested = 0; // tables begun inside this one: md4c never nests them
    int m_row = -1;
    int m_column = -1;
    bool m_head = false;
};

} // namespace tarnwick
