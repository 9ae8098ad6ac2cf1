#include "markdown/document/AppendMarkdown.h"

#include "markdown/document/CountedCells.h"
#include "markdown/document/MarkdownDocumentBuilder.h"
#include "markdown/source/InlineMathDollars.h"
#include "markdown/source/ParseMarkdown.h"

#include <QTextDocument>

namespace tarnwick {

namespace {

// What the builder needs to know before md4c tells it: the code block that runs to the end of the
// text (the last one, when nothing follows it), and how many items each ordered list has.
struct Preview {
    int codeBlocks = 0;
    bool inCode = false;
    bool contentAfterLast = false;
    std::vector<unsigned> orderedListLengths; // in the order the lists begin
    std::vector<qsizetype> openLists; // per list open: its index there, -1 for a bulleted one
    qint64 cells = 0;
    qint64 cellBudget = 0;

    void enterBlock(MD_BLOCKTYPE type, const void* detail)
    {
        inCode = type == MD_BLOCK_CODE;
        codeBlocks += inCode ? 1 : 0;
        contentAfterLast = !inCode;
        if (type == MD_BLOCK_OL) {
            openLists.push_back(static_cast<qsizetype>(orderedListLengths.size()));
            orderedListLengths.push_back(0);
        } else if (type == MD_BLOCK_UL) {
            openLists.push_back(-1);
        } else if (type == MD_BLOCK_LI && !openLists.empty() && openLists.back() >= 0) {
            ++orderedListLengths[static_cast<std::size_t>(openLists.back())];
        } else if (type == MD_BLOCK_TABLE && detail) {
            cells = countedCells(cells, cellBudget, static_cast<const MD_BLOCK_TABLE_DETAIL*>(detail));
        }
    }
    void leaveBlock(MD_BLOCKTYPE type)
    {
        inCode = false;
        if ((type == MD_BLOCK_OL || type == MD_BLOCK_UL) && !openLists.empty())
            openLists.pop_back();
    }
    void enterSpan(MD_SPANTYPE, const void*) { contentAfterLast = true; }
    void leaveSpan(MD_SPANTYPE) { }
    void text(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE) { contentAfterLast = contentAfterLast || !inCode; }
    // The builder stops there too.
    bool stopped() const { return cells > cellBudget; }
    int openCodeBlock() const { return codeBlocks > 0 && !contentAfterLast ? codeBlocks - 1 : -1; }
};

} // namespace

AppendedMarkdown appendMarkdown(
    QTextDocument& document, const QString& markdown, const MarkdownStyle& style, MarkdownResources& resources)
{
    OpenTable openTable;
    return appendMarkdown(document, markdown, style, resources, {}, openTable);
}

AppendedMarkdown appendMarkdown(QTextDocument& document, const QString& markdown, const MarkdownStyle& style,
    MarkdownResources& resources, const MarkdownRun& run, OpenTable& openTable)
{
    const QByteArray utf8 = withMoneyDollarsEscaped(markdown.toUtf8());
    const qint64 cellBudget = cellsPerByte * utf8.size() + 1024;
    Preview preview;
    preview.cellBudget = cellBudget;
    parseMarkdown(utf8, preview);
    const int start = document.characterCount() - 1;
    MarkdownDocumentBuilder builder(document, style, resources,
        run.lastBlock == LastBlock::stillOpen ? preview.openCodeBlock() : -1, run, &openTable);
    builder.setCellBudget(cellBudget);
    builder.setOrderedListLengths(std::move(preview.orderedListLengths));
    parseMarkdown(utf8, builder);
    AppendedMarkdown appended = builder.finish();
    if (!builder.stopped())
        return appended;
    if (run.refillsTable) {
        appended.refillFailed = true;
        return appended;
    }
    QTextCursor laid(&document);
    laid.setPosition(start);
    laid.setPosition(document.characterCount() - 1, QTextCursor::KeepAnchor);
    laid.removeSelectedText();
    // One block, broken into its lines: quick to lay out however long.
    MarkdownDocumentBuilder plain(document, style, resources, -1, {}, &openTable);
    plain.enterBlock(MD_BLOCK_P, nullptr);
    plain.text(MD_TEXT_NORMAL, QString(markdown).replace(u'\n', QChar::LineSeparator));
    plain.leaveBlock(MD_BLOCK_P);
    return plain.finish();
}

} // namespace tarnwick
