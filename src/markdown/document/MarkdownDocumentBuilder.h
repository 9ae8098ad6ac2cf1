#pragma once

#include "markdown/document/CodeBlockWriter.h"
#include "markdown/document/ImageWriter.h"
#include "markdown/document/ListWriter.h"
#include "markdown/document/MarkdownResources.h"
#include "markdown/document/MarkdownRun.h"
#include "markdown/document/MarkdownStyle.h"
#include "markdown/document/MathWriter.h"
#include "markdown/document/QuoteBars.h"
#include "markdown/document/TableWriter.h"

#include <QString>
#include <QTextCursor>
#include <QUrl>

#include <md4c.h>

#include <limits>
#include <optional>
#include <vector>

class QTextDocument;

namespace tarnwick {

// Turns md4c's events into document content appended at the end of a document. Paragraphs,
// headings, quotes, rules and spans are laid in here; list markers, tables, code blocks, formulas
// and images by their writers.
//
// Any sequence of events is accepted: an end without its start is ignored, an end that skips open
// blocks or spans closes those first, and nothing stays open after finish(). md4c 0.4.8 reports the
// end of a link it never opened for an image or link whose address holds "[" (`![]([)]()`).
class MarkdownDocumentBuilder {
public:
    // `openCodeBlock`: the index of a code block still being written, which shows its source and
    // asks for no highlighting or typesetting; -1 for none. `openTable`: the table the run may go on
    // with, which it leaves as the last table it laid in (none: a table of its own).
    MarkdownDocumentBuilder(QTextDocument& document, const MarkdownStyle& style, MarkdownResources& resources,
        int openCodeBlock = -1, MarkdownRun run = {}, OpenTable* openTable = nullptr);

    void enterBlock(MD_BLOCKTYPE type, const void* detail);
    void leaveBlock(MD_BLOCKTYPE type);
    void enterSpan(MD_SPANTYPE type, const void* detail);
    void leaveSpan(MD_SPANTYPE type);
    void text(MD_TEXTTYPE type, QStringView text);
    // The same, for md4c's UTF-8.
    void text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size);
    // True once md4c's tables hold more cells than `cellBudget` allows.
    bool stopped() const { return m_reportedCells > m_cellBudget; }
    void setCellBudget(qint64 cells) { m_cellBudget = cells; }
    // How many items each ordered list has, in the order the lists begin (md4c tells it only at
    // their end): a list's numbers take the room of its widest one.
    void setOrderedListLengths(std::vector<unsigned> lengths) { m_lists.setOrderedListLengths(std::move(lengths)); }

    // Closes whatever is still open.
    AppendedMarkdown finish();

private:
    enum class Cell { None, Shown, Hidden };
    struct OpenBlock {
        MD_BLOCKTYPE type;
        std::size_t spans; // open spans when it began: those it holds close with it
        int outerHeading;
        Cell outerCell;
    };
    struct OpenSpan {
        MD_SPANTYPE type;
        QTextCharFormat format;
        QUrl image;
    };
    void beginBlock(MD_BLOCKTYPE type, const void* detail);
    void endBlock(const OpenBlock& block);
    void endSpan(const OpenSpan& span);
    void closeSpansAbove(std::size_t depth);

    qreal indent() const;
    void openBlock(QTextBlockFormat format);
    QTextBlockFormat paragraphFormat() const;
    void ensureBlock();
    QTextCharFormat baseFormat() const;
    QTextCharFormat currentFormat() const;
    void insertText(QString text);
    void afterFrame();
    // A frame inside the quotes open shows their bars beside it.
    void markQuoted(QTextFrame* frame) const;
    void enterTableCell(MD_ALIGN align);
    void endCodeBlock();
    void insertImage(const QUrl& source);
    void beginTable(const MD_BLOCK_TABLE_DETAIL* detail);
    // Inside a table, content goes into cells only (md4c reports none elsewhere).
    bool dropsContent() const { return m_cell == Cell::Hidden || (m_table.active() && m_cell == Cell::None); }

    QTextDocument& m_document;
    const MarkdownStyle& m_style;
    MarkdownResources& m_resources;
    MarkdownFormats m_formats;
    OpenTable m_ownTable;
    OpenTable& m_openTable;
    QTextCursor m_cursor;
    CodeBlockWriter m_code;
    MathWriter m_math;
    ImageWriter m_images;
    ListWriter m_lists;
    TableWriter m_table;
    std::vector<OpenBlock> m_blocks;
    std::vector<OpenSpan> m_spans;
    MarkdownRun m_run;
    int m_tables = 0;
    bool m_laidTable = false;
    int m_topLevelBlocks = 0;
    int m_topLevelTables = 0;
    AppendedMarkdown m_appended;
    bool m_blockFresh = true; // the cursor's block is empty and takes the next content
    bool m_blockOpen = false; // inline content goes on in the cursor's block
    int m_quoteDepth = 0;
    std::vector<QuoteBar> m_quoteBars; // of the quotes open, outermost first
    int m_headingLevel = 0;
    int m_codeBlockIndex = 0;
    int m_openCodeBlock = -1;
    Cell m_cell = Cell::None;
    qint64 m_reportedCells = 0;
    qint64 m_cellBudget = std::numeric_limits<qint64>::max();
    QTextCharFormat m_cellFormat;
};

} // namespace tarnwick
