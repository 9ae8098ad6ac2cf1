#pragma once

#include "conversation/markdown/CodeBlockWriter.h"
#include "conversation/markdown/MarkdownResources.h"
#include "conversation/markdown/MarkdownStyle.h"
#include "conversation/markdown/MathWriter.h"
#include "conversation/markdown/TableWriter.h"

#include <QString>
#include <QTextCursor>
#include <QUrl>

#include <md4c.h>

#include <vector>

class QTextDocument;

namespace tarnwick {

enum class LastBlock { Closed, StillOpen };

// Turns md4c's events into document content appended at the end of a document. Paragraphs,
// headings, lists, quotes, rules, spans and images are laid in here; tables, code blocks and
// formulas by their writers.
//
// Any sequence of events is accepted: an end without its start is ignored, an end that skips open
// blocks or spans closes those first, and nothing stays open after finish(). md4c 0.4.8 reports the
// end of a link it never opened for an image or link whose address holds "[" (`![]([)]()`).
class MarkdownDocumentBuilder {
public:
    // `openCodeBlock`: the index of a code block still being written, which shows its source and
    // asks for no highlighting or typesetting; -1 for none.
    MarkdownDocumentBuilder(
        QTextDocument& document, const MarkdownStyle& style, MarkdownResources& resources, int openCodeBlock = -1);

    void enterBlock(MD_BLOCKTYPE type, const void* detail);
    void leaveBlock(MD_BLOCKTYPE type);
    void enterSpan(MD_SPANTYPE type, const void* detail);
    void leaveSpan(MD_SPANTYPE type);
    void text(MD_TEXTTYPE type, QStringView text);
    // The same, for md4c's UTF-8.
    void text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size);
    bool stopped() const { return false; }

    // Closes whatever is still open; the code blocks added, in document order.
    std::vector<RenderedCodeBlock> finish();

private:
    struct OpenBlock {
        MD_BLOCKTYPE type;
        std::size_t spans; // open spans when it began: those it holds close with it
        int outerHeading;
    };
    struct OpenSpan {
        MD_SPANTYPE type;
        QTextCharFormat format;
        QUrl image;
    };
    struct ListState {
        bool ordered = false;
        bool tight = true;
        unsigned next = 1;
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
    void insertText(const QString& text);
    void afterFrame();
    QString listMarker();
    void enterTableCell(MD_ALIGN align);
    void leaveTableCell();
    void endCodeBlock();
    void insertImage(const QUrl& source);

    QTextDocument& m_document;
    const MarkdownStyle& m_style;
    MarkdownResources& m_resources;
    MarkdownFormats m_formats;
    QTextCursor m_cursor;
    CodeBlockWriter m_code;
    MathWriter m_math;
    TableWriter m_table;
    std::vector<OpenBlock> m_blocks;
    std::vector<OpenSpan> m_spans;
    std::vector<ListState> m_lists;
    std::vector<RenderedCodeBlock> m_codeBlocks;
    QString m_pendingMarker;
    bool m_blockFresh = true; // the cursor's block is empty and takes the next content
    bool m_blockOpen = false; // inline content goes on in the cursor's block
    int m_quoteDepth = 0;
    int m_headingLevel = 0;
    int m_imageDepth = 0;
    int m_codeBlockIndex = 0;
    int m_openCodeBlock = -1;
    enum class Cell { None, Shown, Hidden } m_cell = Cell::None;
    QTextCharFormat m_cellFormat;
};

// Appends the rendering of `markdown` (GitHub dialect with LaTeX math spans) to the document.
// Returns the code blocks it added, in document order. A last code or math block that is still
// open shows its source and asks for no highlighting or typesetting: while an answer streams,
// every update would ask again for a new prefix.
std::vector<RenderedCodeBlock> appendMarkdown(QTextDocument& document, const QString& markdown,
    const MarkdownStyle& style, MarkdownResources& resources, LastBlock lastBlock = LastBlock::Closed);

} // namespace tarnwick
