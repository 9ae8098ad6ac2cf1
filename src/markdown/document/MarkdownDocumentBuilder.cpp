/*
 * Turns the parser's enter, leave and text events into blocks, frames and tables at the end of a
 * document. Two stacks, m_blocks and m_spans, mirror what is open, and the writers for lists,
 * tables, code, math and images work at the cursor the builder hands them. Paragraphs, headings
 * and list items open their block only with their first content. m_blockFresh says that the empty
 * block at the cursor may be taken over, m_blockOpen that text may go on in the current one.
 * finish() comes last: it closes what is still open and moves the result out.
 */
#include "markdown/document/MarkdownDocumentBuilder.h"

#include "markdown/document/CountedCells.h"
#include "markdown/document/HeadingRules.h"
#include "markdown/document/LinkTarget.h"
#include "markdown/document/MarkdownDocumentProperties.h"
#include "markdown/document/QuoteBars.h"
#include "markdown/source/HTMLEntities.h"
#include "markdown/source/ParseMarkdown.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// Deeper nesting is still parsed but no longer indented, so text keeps a usable width.
constexpr int maximumIndentLevels = 8;
constexpr qreal quoteIndentEm = 1.0;
// Font sizes of heading levels 1 to 6, in ems; beginBlock() clamps the level so that it stays a
// valid index plus one.
constexpr qreal headingScales[] = {2.0, 1.5, 1.25, 1.0, 0.875, 0.85};

const QChar wordJoiner(0x2060);

// An empty block left at the end (the document's first, or the one after a frame) takes the next
// content; blocks the builder opens never stay empty.
bool isReusable(const QTextBlock& block)
{
    // A block's length includes its separator, so an empty one has length 1.
    return isCollapsedBlock(block) || block.length() <= 1;
}

template <typename Detail> const Detail* detailAs(const void* detail)
{
    return static_cast<const Detail*>(detail);
}

} // namespace

MarkdownDocumentBuilder::MarkdownDocumentBuilder(QTextDocument& document, const MarkdownStyle& style,
    MarkdownResources& resources, int openCodeBlock, MarkdownRun run, OpenTable* openTable)
    : m_document(document),
      m_style(style),
      m_resources(resources),
      m_formats(style),
      m_openTable(openTable ? *openTable : m_ownTable),
      m_cursor(&document),
      m_code(style, m_formats, resources),
      m_math(document, m_formats, resources),
      m_images(document, style, m_formats, resources),
      m_lists(m_formats),
      m_table(style, m_formats, m_openTable),
      m_run(std::move(run)),
      m_openCodeBlock(openCodeBlock)
{
    // setPosition, not movePosition: moving to the end would lay out the last block.
    m_cursor.setPosition(m_document.characterCount() - 1);
    // A new document's single empty block goes to the first content; after existing text a new
    // block is inserted instead.
    m_blockFresh = isReusable(m_cursor.block());
}

void MarkdownDocumentBuilder::enterBlock(MD_BLOCKTYPE type, const void* detail)
{
    // With just the document block on the stack, the one that enters is at the top level.
    if (m_blocks.size() == 1) {
        // A run written into a table laid in before holds that table and nothing else.
        if (m_run.refillsTable && (type != MD_BLOCK_TABLE || m_topLevelBlocks > 0))
            m_appended.refillFailed = true;
        ++m_topLevelBlocks;
        m_topLevelTables += type == MD_BLOCK_TABLE ? 1 : 0;
    }
    // Keeps the span depth, heading level and cell from before the block, so that endBlock() can
    // go back to them.
    m_blocks.push_back({type, m_spans.size(), m_headingLevel, m_cell});
    beginBlock(type, detail);
}

void MarkdownDocumentBuilder::leaveBlock(MD_BLOCKTYPE type)
{
    const auto open = std::find_if(
        m_blocks.rbegin(), m_blocks.rend(), [type](const OpenBlock& block) { return block.type == type; });
    // The end of a block that is not open changes nothing.
    if (open == m_blocks.rend())
        return;
    // Blocks still open inside this one end with it, innermost first.
    const auto depth = static_cast<std::size_t>(m_blocks.rend() - open) - 1;
    // With four blocks open and the second from the bottom ending, rend() - open is 2 and the
    // depth 1, so three blocks are closed.
    while (m_blocks.size() > depth) {
        const OpenBlock block = m_blocks.back();
        m_blocks.pop_back();
        endBlock(block);
    }
}

void MarkdownDocumentBuilder::enterSpan(MD_SPANTYPE type, const void* detail)
{
    // A span starts from the format of the one around it, so bold within italic carries both, and
    // popping the span restores the outer format. Quote colour and heading font are added later,
    // in currentFormat().
    OpenSpan span {type, m_spans.empty() ? baseFormat() : m_spans.back().format, {}};
    switch (type) {
    case MD_SPAN_EM:
        span.format.setFontItalic(true);
        break;
    case MD_SPAN_STRONG:
        span.format.setFontWeight(QFont::Bold);
        break;
    case MD_SPAN_DEL:
        span.format.setFontStrikeOut(true);
        break;
    case MD_SPAN_U:
        span.format.setFontUnderline(true);
        break;
    case MD_SPAN_CODE:
        span.format.setFont(m_style.codeFont);
        span.format.setBackground(m_formats.codeBackground);
        break;
    case MD_SPAN_A:
        span.format.setAnchor(true);
        if (detail)
            setLinkTarget(span.format, attributeText(detailAs<MD_SPAN_A_DETAIL>(detail)->href));
        span.format.setForeground(m_style.palette.color(QPalette::Link));
        span.format.setFontUnderline(true);
        break;
    case MD_SPAN_IMG:
        m_images.beginSpan();
        // Kept with the span until it ends, because by then the parser's detail is no longer at
        // hand; the source of the outermost image is the one used.
        if (detail)
            span.image = QUrl(attributeText(detailAs<MD_SPAN_IMG_DETAIL>(detail)->src));
        break;
    case MD_SPAN_LATEXMATH:
    case MD_SPAN_LATEXMATH_DISPLAY:
        m_math.beginSpan();
        break;
    case MD_SPAN_WIKILINK:
        break;
    }
    m_spans.push_back(std::move(span));
}

void MarkdownDocumentBuilder::leaveSpan(MD_SPANTYPE type)
{
    const auto open
        = std::find_if(m_spans.rbegin(), m_spans.rend(), [type](const OpenSpan& span) { return span.type == type; });
    if (open == m_spans.rend())
        return; // md4c reports the end of a link it never opened
    closeSpansAbove(static_cast<std::size_t>(m_spans.rend() - open) - 1);
}

void MarkdownDocumentBuilder::closeSpansAbove(std::size_t depth)
{
    while (m_spans.size() > depth) {
        const OpenSpan span = std::move(m_spans.back());
        // Popped before endSpan() runs, so that currentFormat() there gives the format around the
        // span: an image or formula is laid in as part of the surrounding text.
        m_spans.pop_back();
        endSpan(span);
    }
}

void MarkdownDocumentBuilder::endSpan(const OpenSpan& span)
{
    switch (span.type) {
    case MD_SPAN_IMG:
        if (m_images.endSpan())
            insertImage(span.image);
        break;
    case MD_SPAN_LATEXMATH:
    case MD_SPAN_LATEXMATH_DISPLAY: {
        const std::optional<QString> tex = m_math.endSpan();
        // Within an image's description the formula's source has already gone into the alternative
        // text through text().
        if (!tex || m_code.collecting() || m_images.inSpan() || dropsContent())
            break;
        const QTextCharFormat format = currentFormat();
        ensureBlock();
        const std::optional<qreal> width
            = m_math.insertInline(m_cursor, *tex, span.type == MD_SPAN_LATEXMATH_DISPLAY, format);
        // The table sizes its columns by what its cells hold: a formula with a width counts as one
        // piece that cannot wrap, otherwise its source counts as text.
        if (m_cell == Cell::Shown && width)
            m_table.noteCellWidth(*width);
        else if (m_cell == Cell::Shown)
            m_table.noteCellText(*tex, m_math.sourceFormat(format));
        break;
    }
    default:
        break;
    }
}

void MarkdownDocumentBuilder::text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size)
{
    this->text(type, QString::fromUtf8(text, static_cast<qsizetype>(size)));
}

void MarkdownDocumentBuilder::text(MD_TEXTTYPE type, QStringView text)
{
    const QString replacement(QChar::ReplacementCharacter);
    // The order of these checks matters: code takes its text as it is, before entities or breaks
    // are interpreted, and an image's description takes it before it could reach the document.
    if (m_code.collecting()) {
        m_code.addText(type == MD_TEXT_NULLCHAR ? QStringView(replacement) : text);
        return;
    }
    if (m_images.inSpan()) {
        m_images.addText(type, text);
        return;
    }
    if (dropsContent())
        return; // nor text of a cell left out
    switch (type) {
    case MD_TEXT_LATEXMATH:
        if (m_math.inSpan())
            m_math.addText(text);
        else
            insertText(text.toString());
        break;
    case MD_TEXT_NULLCHAR:
        insertText(replacement);
        break;
    case MD_TEXT_BR:
        // A line separator breaks the line within the same block, so the paragraph keeps its
        // format, margins and list marker.
        insertText(QString(QChar::LineSeparator));
        break;
    case MD_TEXT_SOFTBR:
        insertText(u" "_s);
        break;
    case MD_TEXT_ENTITY:
        insertText(decodedHTMLEntity(text));
        break;
    default:
        insertText(text.toString());
    }
}

AppendedMarkdown MarkdownDocumentBuilder::finish()
{
    // Spans and blocks still open, as after parsing that stopped midway, end here in the usual
    // way, so collected code is still laid in.
    closeSpansAbove(0);
    while (!m_blocks.empty()) {
        const OpenBlock block = m_blocks.back();
        m_blocks.pop_back();
        endBlock(block);
    }
    // The empty block after a closing frame or table would show as a blank line. The only block of
    // an empty document has none before it and stays as it is.
    if (m_blockFresh && m_cursor.block().previous().isValid())
        collapseEmptyBlock(m_cursor);
    QTextTable* lastChunk = m_table.lastChunk();
    // Drops the margin below the table only if the document's last block directly follows it, so
    // that the rows of the next run join on without a gap.
    if (m_run.tableGoesOn && lastChunk
        && m_document.findBlock(lastChunk->lastPosition() + 1) == m_document.lastBlock()) {
        QTextTableFormat format = lastChunk->format();
        format.setBottomMargin(0);
        lastChunk->setFormat(format);
    }
    // A run that laid in no table leaves none to go on with.
    if (!m_laidTable)
        m_openTable = {};
    m_appended.tableCells = m_table.cellCount();
    m_appended.tableOnly = m_topLevelBlocks == 1 && m_topLevelTables == 1 && !stopped();
    return std::move(m_appended);
}

void MarkdownDocumentBuilder::beginBlock(MD_BLOCKTYPE type, const void* detail)
{
    switch (type) {
    case MD_BLOCK_QUOTE:
        m_appended.quotes = true;
        // Deeper quotes are no longer indented: they share the bars already drawn.
        if (m_quoteDepth < maximumIndentLevels)
            m_quoteBars.push_back({indent(), m_cursor.position()});
        ++m_quoteDepth;
        // Closes the current block for text: what follows needs a block with the new indent and
        // bars.
        m_blockOpen = false;
        break;
    case MD_BLOCK_UL:
        m_lists.beginBulleted(detailAs<MD_BLOCK_UL_DETAIL>(detail));
        m_blockOpen = false;
        break;
    case MD_BLOCK_OL:
        m_lists.beginNumbered(detailAs<MD_BLOCK_OL_DETAIL>(detail));
        m_blockOpen = false;
        break;
    case MD_BLOCK_LI:
        m_lists.beginItem(detailAs<MD_BLOCK_LI_DETAIL>(detail));
        m_blockOpen = false;
        break;
    case MD_BLOCK_HR: {
        if (dropsContent())
            break;
        QTextBlockFormat format;
        format.setProperty(
            QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
        format.setTopMargin(0.4 * m_formats.em);
        format.setBottomMargin(0.8 * m_formats.em);
        m_blockOpen = false;
        openBlock(format);
        // Not empty, so that what follows never takes it for a block left over to fill.
        m_cursor.insertText(QString(wordJoiner), m_formats.text);
        // Text after the rule must not go on in the rule's own block.
        m_blockOpen = false;
        break;
    }
    case MD_BLOCK_H: {
        const unsigned level = detail ? detailAs<MD_BLOCK_H_DETAIL>(detail)->level : 1;
        // A level beyond 6 counts as 6 and level 0 as 1, which keeps headingScales[level - 1]
        // within the array.
        m_headingLevel = static_cast<int>(std::clamp(level, 1u, static_cast<unsigned>(std::size(headingScales))));
        m_blockOpen = false;
        break;
    }
    case MD_BLOCK_CODE:
        // Only collects from here on; endCodeBlock() lays the whole block in when it ends.
        m_code.begin(detailAs<MD_BLOCK_CODE_DETAIL>(detail));
        break;
    case MD_BLOCK_P:
    case MD_BLOCK_HTML:
        m_blockOpen = false;
        break;
    case MD_BLOCK_TABLE:
        beginTable(detailAs<MD_BLOCK_TABLE_DETAIL>(detail));
        break;
    case MD_BLOCK_THEAD:
        m_table.setHead(true);
        break;
    case MD_BLOCK_TBODY:
        m_table.setHead(false);
        break;
    case MD_BLOCK_TR:
        m_table.enterRow();
        break;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD:
        enterTableCell(detail ? detailAs<MD_BLOCK_TD_DETAIL>(detail)->align : MD_ALIGN_DEFAULT);
        break;
    case MD_BLOCK_DOC:
        break;
    }
}

void MarkdownDocumentBuilder::endBlock(const OpenBlock& block)
{
    // Comes before the state below is put back, so an image or formula still open in a heading or
    // cell is laid in with that heading's or cell's format.
    closeSpansAbove(block.spans);
    switch (block.type) {
    case MD_BLOCK_QUOTE:
        // Quotes beyond the eighth pushed no bars and must pop none: leaving the ninth takes the
        // depth to 8, which is not below 8, while leaving the eighth takes it to 7 and removes its
        // bars.
        if (--m_quoteDepth < maximumIndentLevels && !m_quoteBars.empty())
            m_quoteBars.pop_back();
        m_blockOpen = false;
        break;
    case MD_BLOCK_UL:
    case MD_BLOCK_OL:
        m_lists.end();
        m_blockOpen = false;
        break;
    case MD_BLOCK_LI:
        if (m_lists.hasMarker() && !dropsContent())
            ensureBlock(); // an empty item still shows its marker
        m_blockOpen = false;
        break;
    case MD_BLOCK_H:
        // Goes back to the level from before the heading, so that later text is not set as one.
        m_headingLevel = block.outerHeading;
        m_blockOpen = false;
        break;
    case MD_BLOCK_CODE:
        endCodeBlock();
        break;
    case MD_BLOCK_P:
    case MD_BLOCK_HTML:
        m_blockOpen = false;
        break;
    case MD_BLOCK_TABLE:
        m_cell = block.outerCell;
        if (m_table.end()) {
            for (QTextTable* chunk : std::as_const(m_openTable.chunks))
                markQuoted(chunk);
            m_laidTable = true;
            // The cursor still stands in the last cell entered; without this, the next paragraph
            // would be written into the table.
            afterFrame();
        }
        // Adds to a failure that enterBlock() may have noted already, rather than overwriting it.
        m_appended.refillFailed = m_appended.refillFailed || m_table.refillFailed();
        break;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD:
        m_cell = block.outerCell;
        break;
    case MD_BLOCK_TR:
        m_table.leaveRow();
        break;
    case MD_BLOCK_DOC:
    case MD_BLOCK_HR:
    case MD_BLOCK_THEAD:
    case MD_BLOCK_TBODY:
        break;
    }
}

qreal MarkdownDocumentBuilder::indent() const
{
    // Lists and quotes are capped separately: ten quotes at an em of 16 indent by 8 * 16 = 128,
    // plus the room of up to eight lists.
    return m_lists.indent(maximumIndentLevels)
        + m_formats.em * quoteIndentEm * std::min(m_quoteDepth, maximumIndentLevels);
}

void MarkdownDocumentBuilder::openBlock(QTextBlockFormat format)
{
    // Adds to the caller's own margin. All blocks of running text outside tables and code frames
    // get their indent, bars and marker here.
    format.setLeftMargin(format.leftMargin() + indent());
    setQuoteBars(format, m_quoteBars);
    // Has to come before m_lists.openBlock(), which takes the waiting marker away; after it there
    // would be nothing to hang.
    m_lists.hangMarker(format);
    // Fills the empty block at the cursor if there is one, since inserting another would leave a
    // blank line above the content.
    if (m_blockFresh) {
        reopenCollapsedBlock(m_cursor);
        m_cursor.setBlockFormat(format);
        m_cursor.setBlockCharFormat(m_formats.text);
    } else {
        m_cursor.insertBlock(format, m_formats.text);
    }
    m_blockFresh = false;
    m_blockOpen = true;
    // The marker is set in plain text format, so an item that begins with bold or linked words
    // keeps an ordinary bullet or number.
    QTextCharFormat markerFormat = m_formats.text;
    if (m_quoteDepth > 0)
        markerFormat.setForeground(m_formats.quoteText);
    m_lists.openBlock(m_cursor, markerFormat);
}

QTextBlockFormat MarkdownDocumentBuilder::paragraphFormat() const
{
    QTextBlockFormat format;
    // At an em of 16 that is 2.4 below a paragraph in a tight list and 9.6 elsewhere.
    format.setBottomMargin(m_lists.tight() ? 0.15 * m_formats.em : 0.6 * m_formats.em);
    if (m_quoteDepth > 0)
        format.setForeground(m_formats.quoteText);
    return format;
}

void MarkdownDocumentBuilder::ensureBlock()
{
    // A cell shown has a block of its own at the cursor, and opening another would add a line to
    // it.
    if (m_cell != Cell::None || m_blockOpen)
        return;
    QTextBlockFormat format = paragraphFormat();
    if (m_headingLevel > 0) {
        // GitHub's spacing: 1.5 em above (none at the very top), 1 em below, and under the first
        // two levels a rule 0.3 em below the text, which the view draws.
        format.setHeadingLevel(m_headingLevel);
        // The very top means an empty block with none before it; a heading that continues an
        // existing document keeps its space above.
        const bool first = m_blockFresh && !m_cursor.block().previous().isValid();
        format.setTopMargin(first ? 0 : 1.5 * m_formats.em);
        // At an em of 16, levels 1 and 2 get 1.3 * 16 + 1 = 21.8 and the others 16 + 1 = 17.
        format.setBottomMargin(
            (m_headingLevel <= headingLevelsWithRule ? headingRuleGapEm + 1.0 : 1.0) * m_formats.em + headingRuleWidth);
        m_appended.ruledHeadings = m_appended.ruledHeadings || m_headingLevel <= headingLevelsWithRule;
    }
    openBlock(format);
}

QTextCharFormat MarkdownDocumentBuilder::baseFormat() const
{
    return m_cell == Cell::Shown ? m_cellFormat : m_formats.text;
}

QTextCharFormat MarkdownDocumentBuilder::currentFormat() const
{
    QTextCharFormat format = m_spans.empty() ? baseFormat() : m_spans.back().format;
    // Links keep their own colour within a quote.
    if (m_quoteDepth > 0 && !format.isAnchor())
        format.setForeground(m_formats.quoteText);
    if (m_headingLevel > 0) {
        // Starts from the span's font, so italics and the code font survive in a heading; size and
        // weight are replaced. At an em of 16, level 2 is 32 * 0.75 = 24 pixels.
        QFont font = format.font();
        font.setPixelSize(static_cast<int>(std::lround(m_formats.em * headingScales[m_headingLevel - 1])));
        font.setWeight(QFont::DemiBold);
        format.setFont(font);
    }
    return format;
}

void MarkdownDocumentBuilder::insertText(QString text)
{
    const QTextCharFormat format = currentFormat();
    // Must run before ensureBlock(), which writes the marker into the document; it may also cut
    // the box off the front of `text`.
    m_lists.takeBoxIntoMarker(text);
    ensureBlock();
    m_cursor.insertText(text, format);
    if (m_cell == Cell::Shown)
        m_table.noteCellText(text, format);
}

void MarkdownDocumentBuilder::afterFrame()
{
    // Behind a frame or table the document has an empty block; marking it fresh lets the next
    // content take it over.
    m_cursor = m_document.rootFrame()->lastCursorPosition();
    m_blockFresh = true;
    m_blockOpen = false;
}

void MarkdownDocumentBuilder::beginTable(const MD_BLOCK_TABLE_DETAIL* detail)
{
    // md4c knows the size of a table when it starts reporting it: too many cells stop it at once.
    if (detail)
        m_reportedCells = countedCells(m_reportedCells, m_cellBudget, detail);
    // The table is never begun then, and its cells are dropped as they arrive.
    if (stopped())
        return;
    // Tables go after the current block; an empty one before them takes no room.
    if (m_blockFresh)
        collapseEmptyBlock(m_cursor);
    // Only the first table of a run can go on with, or refill, one laid in by an earlier run;
    // later ones start anew.
    const bool first = m_tables++ == 0;
    const bool continued = first && m_run.continuesTable;
    m_table.begin(m_cursor, detail, indent(), {continued, m_run.tablesGrow, first && m_run.refillsTable});
}

void MarkdownDocumentBuilder::enterTableCell(MD_ALIGN align)
{
    const std::optional<QTextCursor> cell = m_table.enterCell(align);
    if (!cell) {
        // Without a cursor for the cell, its content is dropped until endBlock() restores the
        // state from before it.
        m_cell = Cell::Hidden;
        return;
    }
    // Moves the shared cursor into the cell, so text, formulas and images go there by the same
    // paths as elsewhere.
    m_cursor = *cell;
    m_cellFormat = m_table.cellTextFormat();
    m_cell = Cell::Shown;
}

void MarkdownDocumentBuilder::endCodeBlock()
{
    if (!m_code.collecting())
        return;
    // Counted before any return below, so blocks that are dropped or hold math keep their place in
    // the order m_openCodeBlock refers to.
    const bool stillOpen = m_codeBlockIndex++ == m_openCodeBlock;
    if (dropsContent()) {
        m_code.takeCode();
        return;
    }
    if (m_code.isMath()) {
        // Display math goes into a centred paragraph of the running text, not into a frame as code
        // does. The block is opened afresh even if a paragraph is open, and closed again so that
        // no text joins the formula.
        QTextBlockFormat format = paragraphFormat();
        format.setAlignment(Qt::AlignHCenter);
        format.setBottomMargin(0.6 * m_formats.em);
        m_blockOpen = false;
        openBlock(format);
        m_math.insertDisplay(m_cursor, m_code.takeCode(), stillOpen);
        m_blockOpen = false;
        return;
    }
    if (m_blockFresh)
        collapseEmptyBlock(m_cursor);
    m_appended.codeBlocks.push_back(m_code.insert(m_cursor, indent(), stillOpen));
    // Frames do not pass through openBlock(), so the bars of the quotes around them are set on the
    // frame itself.
    markQuoted(m_appended.codeBlocks.back().frame);
    afterFrame();
}

void MarkdownDocumentBuilder::markQuoted(QTextFrame* frame) const
{
    if (m_quoteBars.empty())
        return;
    QTextFrameFormat format = frame->frameFormat();
    setQuoteBars(format, m_quoteBars);
    frame->setFrameFormat(format);
}

void MarkdownDocumentBuilder::insertImage(const QUrl& source)
{
    if (m_code.collecting() || dropsContent())
        return;
    // The indent comes off the allowed width: with a maximum of 600 and an indent of 64, an image
    // may take 536. The callback opens the paragraph only when something is really laid in.
    const std::optional<ImageWriter::Laid> laid
        = m_images.insert(source, m_style.maximumImageWidth - indent(), currentFormat(), [this]() -> QTextCursor& {
              ensureBlock();
              return m_cursor;
          });
    // Outside a shown cell there is no column to measure for.
    if (!laid || m_cell != Cell::Shown)
        return;
    if (laid->width)
        m_table.noteCellWidth(*laid->width);
    else
        m_table.noteCellText(laid->text, laid->format);
}

} // namespace tarnwick
