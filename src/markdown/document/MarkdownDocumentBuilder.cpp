#include "markdown/document/MarkdownDocumentBuilder.h"

#include "markdown/document/HeadingRules.h"
#include "markdown/document/ImagePlaceholder.h"
#include "markdown/document/LinkTarget.h"
#include "markdown/document/MarkdownDocumentProperties.h"
#include "markdown/document/QuoteBars.h"
#include "markdown/source/HTMLEntities.h"
#include "markdown/source/InlineMathDollars.h"
#include "markdown/source/MarkdownPreprocessor.h"
#include "markdown/source/ParseMarkdown.h"

#include <QFontMetricsF>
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
constexpr qreal listIndentEm = 2.0; // marker width 1.5 plus spacing 0.5
constexpr qreal markerSpacingEm = 0.5;
constexpr qreal quoteIndentEm = 1.0;
constexpr qreal headingScales[] = {2.0, 1.5, 1.25, 1.0, 0.875, 0.85};

const QString bulletMarkers[] = {u"\u2022"_s, u"\u25E6"_s, u"\u25AA"_s};
const QChar wordJoiner(0x2060);

// An empty block left at the end (the document's first, or the one after a frame) takes the next
// content; blocks the builder opens never stay empty.
bool isReusable(const QTextBlock& block)
{
    return isCollapsedBlock(block) || block.length() <= 1;
}

template <typename Detail> const Detail* detailAs(const void* detail)
{
    return static_cast<const Detail*>(detail);
}

// The cells md4c reports for a table, counted up to 2^62 at most, so that neither the product nor a
// sum of two overflows.
qint64 reportedCells(const MD_BLOCK_TABLE_DETAIL* detail)
{
    constexpr qint64 limit = qint64(1) << 31;
    const qint64 rows = std::min(qint64(detail->head_row_count) + detail->body_row_count, limit);
    return std::min<qint64>(detail->col_count, limit) * rows;
}

// The cells counted so far plus a new table's. Past the budget the exact count no longer matters,
// so it is clamped where the sum cannot overflow (a table reports at most 2^62 cells).
qint64 countedCells(qint64 counted, qint64 budget, const MD_BLOCK_TABLE_DETAIL* detail)
{
    constexpr qint64 ceiling = (qint64(1) << 62) - 1;
    return std::min({counted, budget, ceiling}) + reportedCells(detail);
}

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
            cells = countedCells(cells, cellBudget, detailAs<MD_BLOCK_TABLE_DETAIL>(detail));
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
      m_table(style, m_formats, m_openTable),
      m_run(std::move(run)),
      m_openCodeBlock(openCodeBlock)
{
    // setPosition, not movePosition: moving to the end would lay out the last block.
    m_cursor.setPosition(m_document.characterCount() - 1);
    m_blockFresh = isReusable(m_cursor.block());
}

void MarkdownDocumentBuilder::enterBlock(MD_BLOCKTYPE type, const void* detail)
{
    if (m_blocks.size() == 1) {
        // A run written into a table laid in before holds that table and nothing else.
        if (m_run.refillsTable && (type != MD_BLOCK_TABLE || m_topLevelBlocks > 0))
            m_appended.refillFailed = true;
        ++m_topLevelBlocks;
        m_topLevelTables += type == MD_BLOCK_TABLE ? 1 : 0;
    }
    m_blocks.push_back({type, m_spans.size(), m_headingLevel, m_cell});
    beginBlock(type, detail);
}

void MarkdownDocumentBuilder::leaveBlock(MD_BLOCKTYPE type)
{
    const auto open = std::find_if(
        m_blocks.rbegin(), m_blocks.rend(), [type](const OpenBlock& block) { return block.type == type; });
    if (open == m_blocks.rend())
        return;
    // Blocks still open inside this one end with it, innermost first.
    const auto depth = static_cast<std::size_t>(m_blocks.rend() - open) - 1;
    while (m_blocks.size() > depth) {
        const OpenBlock block = m_blocks.back();
        m_blocks.pop_back();
        endBlock(block);
    }
}

void MarkdownDocumentBuilder::enterSpan(MD_SPANTYPE type, const void* detail)
{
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
        if (m_imageDepth++ == 0)
            m_imageAlt.clear();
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
        m_spans.pop_back();
        endSpan(span);
    }
}

void MarkdownDocumentBuilder::endSpan(const OpenSpan& span)
{
    switch (span.type) {
    case MD_SPAN_IMG:
        if (--m_imageDepth == 0)
            insertImage(span.image);
        break;
    case MD_SPAN_LATEXMATH:
    case MD_SPAN_LATEXMATH_DISPLAY: {
        const std::optional<QString> tex = m_math.endSpan();
        if (!tex || m_code.collecting() || m_imageDepth > 0 || dropsContent())
            break;
        const QTextCharFormat format = currentFormat();
        ensureBlock();
        const std::optional<qreal> width
            = m_math.insertInline(m_cursor, *tex, span.type == MD_SPAN_LATEXMATH_DISPLAY, format);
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
    if (m_code.collecting()) {
        m_code.addText(type == MD_TEXT_NULLCHAR ? QStringView(replacement) : text);
        return;
    }
    if (m_imageDepth > 0) {
        // An image's alternative text shows in its place when the image cannot.
        switch (type) {
        case MD_TEXT_SOFTBR:
        case MD_TEXT_BR:
            m_imageAlt += u' ';
            break;
        case MD_TEXT_ENTITY:
            m_imageAlt += decodedHTMLEntity(text);
            break;
        case MD_TEXT_NULLCHAR:
            m_imageAlt += replacement;
            break;
        default:
            m_imageAlt += text;
        }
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
    closeSpansAbove(0);
    while (!m_blocks.empty()) {
        const OpenBlock block = m_blocks.back();
        m_blocks.pop_back();
        endBlock(block);
    }
    if (m_blockFresh && m_cursor.block().previous().isValid())
        collapseEmptyBlock(m_cursor);
    QTextTable* lastChunk = m_table.lastChunk();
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
        m_blockOpen = false;
        break;
    case MD_BLOCK_UL:
        m_lists.push_back(
            {false, !detail || detailAs<MD_BLOCK_UL_DETAIL>(detail)->is_tight != 0, 1, listIndentEm * m_formats.em});
        m_blockOpen = false;
        break;
    case MD_BLOCK_OL: {
        const auto* list = detailAs<MD_BLOCK_OL_DETAIL>(detail);
        const unsigned start = list ? list->start : 1;
        const std::size_t index = m_orderedLists++;
        const unsigned length = index < m_orderedListLengths.size() ? m_orderedListLengths[index] : 0;
        // The numbers end at a tab stop: the widest one decides how far in the items' text starts.
        const QString widest = QString::number(qint64(start) + std::max(length, 1u) - 1) + u'.';
        const qreal room
            = QFontMetricsF(m_formats.text.font()).horizontalAdvance(widest) + markerSpacingEm * m_formats.em;
        m_lists.push_back({true, !list || list->is_tight != 0, start, std::max(listIndentEm * m_formats.em, room)});
        m_blockOpen = false;
        break;
    }
    case MD_BLOCK_LI: {
        const auto* item = detailAs<MD_BLOCK_LI_DETAIL>(detail);
        const bool task = item && item->is_task != 0;
        const QString box = taskBox(task && (item->task_mark == 'x' || item->task_mark == 'X'));
        // A task's box stands in place of a bullet; a number keeps its place and the box follows.
        const bool numbered = !m_lists.empty() && m_lists.back().ordered;
        m_pendingMarker += task && !numbered ? box : listMarker();
        m_pendingBox = task && numbered ? box : QString();
        m_itemStarts = true;
        m_blockOpen = false;
        break;
    }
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
        m_blockOpen = false;
        break;
    }
    case MD_BLOCK_H: {
        const unsigned level = detail ? detailAs<MD_BLOCK_H_DETAIL>(detail)->level : 1;
        m_headingLevel = static_cast<int>(std::clamp(level, 1u, static_cast<unsigned>(std::size(headingScales))));
        m_blockOpen = false;
        break;
    }
    case MD_BLOCK_CODE:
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
    closeSpansAbove(block.spans);
    switch (block.type) {
    case MD_BLOCK_QUOTE:
        if (--m_quoteDepth < maximumIndentLevels && !m_quoteBars.empty())
            m_quoteBars.pop_back();
        m_blockOpen = false;
        break;
    case MD_BLOCK_UL:
    case MD_BLOCK_OL:
        m_lists.pop_back();
        m_blockOpen = false;
        break;
    case MD_BLOCK_LI:
        if (!m_pendingMarker.isEmpty() && !dropsContent())
            ensureBlock(); // an empty item still shows its marker
        m_blockOpen = false;
        break;
    case MD_BLOCK_H:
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
            afterFrame();
        }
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
    qreal lists = 0;
    for (std::size_t level = 0; level < m_lists.size() && level < std::size_t {maximumIndentLevels}; ++level)
        lists += m_lists[level].indent;
    return lists + m_formats.em * quoteIndentEm * std::min(m_quoteDepth, maximumIndentLevels);
}

void MarkdownDocumentBuilder::openBlock(QTextBlockFormat format)
{
    format.setLeftMargin(format.leftMargin() + indent());
    setQuoteBars(format, m_quoteBars);
    if (!m_pendingMarker.isEmpty()) {
        const qreal markerRoom = m_lists.empty() ? listIndentEm * m_formats.em : m_lists.back().indent;
        format.setTextIndent(-markerRoom);
        // Tab stops count from the first line's start, which the negative indent moved left.
        format.setTabPositions({QTextOption::Tab(markerRoom, QTextOption::LeftTab)});
    }
    if (m_blockFresh) {
        reopenCollapsedBlock(m_cursor);
        m_cursor.setBlockFormat(format);
        m_cursor.setBlockCharFormat(m_formats.text);
    } else {
        m_cursor.insertBlock(format, m_formats.text);
    }
    m_blockFresh = false;
    m_blockOpen = true;
    m_itemStarts = false;
    if (!m_pendingMarker.isEmpty()) {
        // The marker ends at a tab stop, so wrapped lines and the first one start together.
        QTextCharFormat markerFormat = m_formats.text;
        if (m_quoteDepth > 0)
            markerFormat.setForeground(m_formats.quoteText);
        m_cursor.insertText(std::exchange(m_pendingMarker, {}) + u'\t', markerFormat);
        if (!m_pendingBox.isEmpty())
            m_cursor.insertText(std::exchange(m_pendingBox, {}) + u' ', markerFormat);
    }
}

QTextBlockFormat MarkdownDocumentBuilder::paragraphFormat() const
{
    QTextBlockFormat format;
    const bool tight = !m_lists.empty() && m_lists.back().tight;
    format.setBottomMargin(tight ? 0.15 * m_formats.em : 0.6 * m_formats.em);
    if (m_quoteDepth > 0)
        format.setForeground(m_formats.quoteText);
    return format;
}

void MarkdownDocumentBuilder::ensureBlock()
{
    if (m_cell != Cell::None || m_blockOpen)
        return;
    QTextBlockFormat format = paragraphFormat();
    if (m_headingLevel > 0) {
        // GitHub's spacing: 1.5 em above (none at the very top), 1 em below, and under the first
        // two levels a rule 0.3 em below the text, which the view draws.
        format.setHeadingLevel(m_headingLevel);
        const bool first = m_blockFresh && !m_cursor.block().previous().isValid();
        format.setTopMargin(first ? 0 : 1.5 * m_formats.em);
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
    if (m_quoteDepth > 0 && !format.isAnchor())
        format.setForeground(m_formats.quoteText);
    if (m_headingLevel > 0) {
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
    if (std::exchange(m_itemStarts, false))
        takeBoxIntoMarker(text);
    ensureBlock();
    m_cursor.insertText(text, format);
    if (m_cell == Cell::Shown)
        m_table.noteCellText(text, format);
}

void MarkdownDocumentBuilder::takeBoxIntoMarker(QString& text)
{
    // A box the rewrite put at the start of a bulleted item replaces its bullet.
    if (!text.startsWith(taskBox(false)) && !text.startsWith(taskBox(true)))
        return;
    if (m_lists.empty() || m_lists.back().ordered || !m_pendingMarker.endsWith(listBullet()))
        return;
    m_pendingMarker.replace(m_pendingMarker.size() - 1, 1, text.first(1));
    text.remove(0, text.size() > 1 && text[1] == u' ' ? 2 : 1);
}

void MarkdownDocumentBuilder::afterFrame()
{
    m_cursor = m_document.rootFrame()->lastCursorPosition();
    m_blockFresh = true;
    m_blockOpen = false;
}

QString MarkdownDocumentBuilder::listMarker()
{
    if (m_lists.empty())
        return {};
    ListState& list = m_lists.back();
    if (list.ordered)
        return QString::number(list.next++) + u'.';
    return listBullet();
}

QString MarkdownDocumentBuilder::listBullet() const
{
    return bulletMarkers[(m_lists.size() - 1) % std::size(bulletMarkers)];
}

void MarkdownDocumentBuilder::beginTable(const MD_BLOCK_TABLE_DETAIL* detail)
{
    // md4c knows the size of a table when it starts reporting it: too many cells stop it at once.
    if (detail)
        m_reportedCells = countedCells(m_reportedCells, m_cellBudget, detail);
    if (stopped())
        return;
    // Tables go after the current block; an empty one before them takes no room.
    if (m_blockFresh)
        collapseEmptyBlock(m_cursor);
    const bool first = m_tables++ == 0;
    const bool continued = first && m_run.continuesTable;
    m_table.begin(m_cursor, detail, indent(), {continued, m_run.tablesGrow, first && m_run.refillsTable});
}

void MarkdownDocumentBuilder::enterTableCell(MD_ALIGN align)
{
    const std::optional<QTextCursor> cell = m_table.enterCell(align);
    if (!cell) {
        m_cell = Cell::Hidden;
        return;
    }
    m_cursor = *cell;
    m_cellFormat = m_table.cellTextFormat();
    m_cell = Cell::Shown;
}

void MarkdownDocumentBuilder::endCodeBlock()
{
    if (!m_code.collecting())
        return;
    const bool stillOpen = m_codeBlockIndex++ == m_openCodeBlock;
    if (dropsContent()) {
        m_code.takeCode();
        return;
    }
    if (m_code.isMath()) {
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
    const std::optional<QImage> image = m_resources.image(source);
    if (!image || image->isNull()) {
        if (const ImageStandIn standIn = m_resources.imageStandIn(source); standIn != ImageStandIn::alternativeText) {
            ensureBlock();
            const qreal width = insertImagePlaceholder(
                m_document, m_cursor, source, standIn, m_style, m_style.maximumImageWidth - indent(), currentFormat());
            if (m_cell == Cell::Shown)
                m_table.noteCellWidth(width);
        } else if (!m_imageAlt.trimmed().isEmpty()) {
            QTextCharFormat format = currentFormat();
            if (!format.isAnchor())
                format.setForeground(m_formats.quoteText);
            ensureBlock();
            m_cursor.insertText(m_imageAlt, format);
            if (m_cell == Cell::Shown)
                m_table.noteCellText(m_imageAlt, format);
        }
        return;
    }
    ensureBlock();
    const QUrl name(u"tarnwick-image:%1"_s.arg(qHash(source.toString())));
    m_document.addResource(QTextDocument::ImageResource, name, *image);
    QSizeF size = image->deviceIndependentSize();
    const qreal limit = m_style.maximumImageWidth - indent();
    if (m_style.maximumImageWidth > 0 && size.width() > limit && limit > 1)
        size *= limit / size.width();
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(size.width());
    format.setHeight(size.height());
    m_cursor.insertImage(format);
    if (m_cell == Cell::Shown)
        m_table.noteCellWidth(size.width());
}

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
