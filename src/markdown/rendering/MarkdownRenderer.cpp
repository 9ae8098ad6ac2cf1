#include "markdown/rendering/MarkdownRenderer.h"

#include "markdown/document/AppendMarkdown.h"
#include "markdown/document/TableColumns.h"
#include "markdown/document/TableWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace tarnwick {

namespace {

// Same look: the width only bounds images laid in later.
bool sameLook(const MarkdownStyle& a, const MarkdownStyle& b)
{
    return a.font == b.font && a.codeFont == b.codeFont && a.palette == b.palette;
}

} // namespace

MarkdownRenderer::MarkdownRenderer(QTextDocument& document, MarkdownResources& resources)
    : m_document(document),
      m_resources(resources)
{
}

// A last block of no height is taken for new content.
int MarkdownRenderer::appendPosition() const
{
    const QTextBlock last = m_document.lastBlock();
    return isCollapsedBlock(last) ? last.position() : m_document.characterCount() - 1;
}

RenderingChange MarkdownRenderer::show(const QString& rawText, const MarkdownStyle& style)
{
    const MarkdownPreprocessor::Update update = m_preprocessor.update(rawText);
    if (update.restarted)
        m_segmenter.reset();
    m_segmenter.addLines(update.newLines);
    MarkdownSegmentation segmentation = m_segmenter.segments(update.tailLines);
    m_wanted = std::move(segmentation.segments);
    m_textEndsInOpenBlock = update.mathOpen || segmentation.endsInOpenFence;
    if (!sameLook(style, m_style))
        return renderAll(style);
    m_style = style;
    std::size_t first = 0;
    // Segments that did not change share their text, which QString compares without reading it.
    // A segment laid in as the last one, which kept room for rows, is laid in again once others
    // follow it.
    const auto laidAsLast = [this](std::size_t i) {
        return m_rendered[i].showsOpenBlock || (m_rendered[i].keepsRoom && i + 1 < m_wanted.size());
    };
    while (first < m_rendered.size() && first < m_wanted.size() && !laidAsLast(first)
        && (m_rendered[first].segment == m_wanted[first] || keepsClosedCode(first)))
        ++first;
    if ((first < m_rendered.size() || first < m_wanted.size()) && !growCode(first) && !growOpenTable(first))
        renderFrom(first);
    return changeMade();
}

RenderingChange MarkdownRenderer::renderAll(const MarkdownStyle& style)
{
    m_style = style;
    renderFrom(0);
    return changeMade();
}

bool MarkdownRenderer::awaitsResources() const
{
    return std::any_of(
        m_rendered.begin(), m_rendered.end(), [](const RenderedSegment& segment) { return segment.awaitsResources; });
}

bool MarkdownRenderer::showsRuledHeadings() const
{
    return std::any_of(
        m_rendered.begin(), m_rendered.end(), [](const RenderedSegment& segment) { return segment.ruledHeadings; });
}

bool MarkdownRenderer::showsQuotes() const
{
    return std::any_of(
        m_rendered.begin(), m_rendered.end(), [](const RenderedSegment& segment) { return segment.quotes; });
}

RenderingChange MarkdownRenderer::renderAwaitingResources()
{
    std::size_t codeBlock = 0;
    for (std::size_t i = 0; i < m_rendered.size(); codeBlock += m_rendered[i++].codeBlocks) {
        if (m_rendered[i].awaitsResources && !recolourAwaitedCode(i, codeBlock)) {
            renderFrom(i);
            break;
        }
    }
    return changeMade();
}

RenderingChange MarkdownRenderer::colourAdvancedHighlighting()
{
    std::size_t codeBlock = 0;
    for (std::size_t i = 0; i < m_rendered.size(); codeBlock += m_rendered[i++].codeBlocks) {
        if (m_rendered[i].awaitsResources)
            recolourAwaitedCode(i, codeBlock);
    }
    return changeMade();
}

RenderingChange MarkdownRenderer::setComplete(bool complete)
{
    const bool wasOpen = endsInOpenBlock();
    m_complete = complete;
    const bool dropsRoom = complete && !m_rendered.empty() && m_rendered.back().keepsRoom;
    // Only the last segment holds the open block or room for rows; one not laid in yet takes the
    // new state then.
    if ((endsInOpenBlock() != wasOpen || dropsRoom) && !m_rendered.empty() && m_rendered.size() == m_wanted.size()
        && !growCode(m_rendered.size() - 1))
        renderFrom(m_rendered.size() - 1);
    return changeMade();
}

RenderingChange MarkdownRenderer::renderMore()
{
    if (const auto colouring = std::ranges::find_if(m_recolourings, &Recolouring::hasRunsLeft);
        colouring != m_recolourings.end()) {
        recolourMore(*colouring);
    } else if (!m_rendered.empty() && m_rendered.back().partial) {
        if (!growCode(m_rendered.size() - 1))
            renderFrom(m_rendered.size() - 1);
    } else if (laysInMore()) {
        noteChangeAt(appendPosition());
        QTextCursor edit(&m_document);
        edit.beginEditBlock();
        renderSegments();
        edit.endEditBlock();
    }
    return changeMade();
}

RenderingChange MarkdownRenderer::changeMade()
{
    m_change.awaitsResources = awaitsResources();
    return std::exchange(m_change, {});
}

void MarkdownRenderer::noteChangeAt(int position)
{
    noteRecolouringAt(position);
    m_change.textChanged = true;
}

void MarkdownRenderer::noteRecolouringAt(int position)
{
    m_change.firstPosition = std::min(m_change.firstPosition.value_or(position), position);
}

bool MarkdownRenderer::leavesPending(const std::function<void()>& lookUp)
{
    const quint64 pendingBefore = m_resources.pendingLookups();
    lookUp();
    return m_resources.pendingLookups() != pendingBefore;
}

void MarkdownRenderer::renderFrom(std::size_t first)
{
    first = std::min(first, m_rendered.size());
    std::size_t keptCodeBlocks = 0;
    for (std::size_t i = 0; i < first; ++i)
        keptCodeBlocks += m_rendered[i].codeBlocks;
    // Frames of the dropped blocks go away with their text: forget them first.
    m_codeBlocks.resize(keptCodeBlocks);
    m_change.firstCodeBlock = std::min(m_change.firstCodeBlock, keptCodeBlocks);
    const int removeFrom = first < m_rendered.size() ? m_rendered[first].start : -1;
    noteChangeAt(first == 0 ? 0 : removeFrom >= 0 ? removeFrom : appendPosition());
    m_rendered.resize(first);
    m_openTable = first > 0 ? m_rendered[first - 1].table : OpenTable {};
    std::erase_if(m_recolourings, [first](const Recolouring& recolouring) { return recolouring.segment >= first; });
    if (first == 0) {
        m_document.clear(); // also drops the images of the old rendering
        // Only here: a new default font lays out the whole document again.
        m_document.setDefaultFont(m_style.font);
    }
    // One edit block: the layout hears of the whole change once, not of every inserted piece.
    QTextCursor edit(&m_document);
    edit.beginEditBlock();
    if (first > 0 && removeFrom >= 0) {
        edit.setPosition(removeFrom);
        edit.setPosition(m_document.characterCount() - 1, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
    }
    renderSegments();
    edit.endEditBlock();
}

MarkdownRun MarkdownRenderer::runFor(std::size_t index) const
{
    const MarkdownSegment& segment = m_wanted[index];
    const bool last = index + 1 == m_wanted.size();
    MarkdownRun run;
    run.lastBlock = endsInOpenBlock() && last ? LastBlock::stillOpen : LastBlock::closed;
    run.continuesTable = segment.continuesTable;
    run.tableGoesOn = segment.tableGoesOn;
    run.tablesGrow = last && !m_complete;
    return run;
}

MarkdownRenderer::RenderedSegment MarkdownRenderer::renderedAs(
    std::size_t index, int start, const MarkdownRun& run, const AppendedMarkdown& appended, bool awaitedResources) const
{
    return {m_wanted[index], start, appended.codeBlocks.size(), m_openTable, awaitedResources,
        run.lastBlock == LastBlock::stillOpen, run.tablesGrow && m_openTable.measure.has_value(), appended.tableOnly,
        appended.ruledHeadings, appended.quotes};
}

void MarkdownRenderer::renderSegments()
{
    // At least one segment a turn, however large.
    for (qsizetype work = 0; m_rendered.size() < m_wanted.size() && work < workPerTurn;) {
        const std::size_t i = m_rendered.size();
        const MarkdownSegment& segment = m_wanted[i];
        MarkdownRun run = runFor(i);
        // Long code goes in a turn's share of lines at a time, shown as still being written until
        // its last line is in.
        const qsizetype shareEnd = codeShareEnd(segment.source, 0);
        const bool partial = shareEnd < segment.source.size();
        const QString source = partial ? segment.source.first(shareEnd) : segment.source;
        if (partial)
            run.lastBlock = LastBlock::stillOpen;
        const int start = appendPosition();
        AppendedMarkdown appended;
        const bool awaited = leavesPending(
            [&] { appended = appendMarkdown(m_document, source, m_style, m_resources, run, m_openTable); });
        m_rendered.push_back(renderedAs(i, start, run, appended, awaited));
        m_rendered.back().segment.source = source;
        m_rendered.back().partial = partial;
        m_change.firstCodeBlock = std::min(m_change.firstCodeBlock, m_codeBlocks.size());
        m_codeBlocks.insert(m_codeBlocks.end(), appended.codeBlocks.begin(), appended.codeBlocks.end());
        work += segment.source.size() + cellWork * appended.tableCells;
    }
}

// A table still being written gains rows in the room its chunks kept: the last segment is read
// again and its rows written from the last one laid in, with no cell inserted or removed.
bool MarkdownRenderer::growOpenTable(std::size_t index)
{
    if (index + 1 != m_rendered.size() || index >= m_wanted.size())
        return false;
    const RenderedSegment& rendered = m_rendered[index];
    const MarkdownSegment& wanted = m_wanted[index];
    MarkdownRun run = runFor(index);
    const QString& before = rendered.segment.source;
    // Lines before the last one laid in are unchanged, and so is what their rows need. A table that
    // no longer grows must fill the room it kept.
    const int firstRow = m_openTable.rows - 1;
    if (!rendered.keepsRoom || !rendered.tableOnly || rendered.showsOpenBlock || run.lastBlock == LastBlock::stillOpen
        || !m_openTable.measure || wanted.continuesTable != rendered.segment.continuesTable || firstRow < 0
        || !wanted.source.startsWith(QStringView(before).first(before.lastIndexOf(u'\n') + 1)))
        return false;
    const QPointer<QTextTable> chunk = m_openTable.chunks.value(firstRow / TableWriter::rowsPerChunk);
    if (!chunk)
        return false;
    run.refillsTable = true;
    const int changedFrom = chunk->cellAt(firstRow % TableWriter::rowsPerChunk, 0).firstPosition();
    QTextCursor edit(&m_document);
    edit.beginEditBlock();
    AppendedMarkdown appended;
    const bool asked = leavesPending(
        [&] { appended = appendMarkdown(m_document, wanted.source, m_style, m_resources, run, m_openTable); });
    if (!appended.refillFailed) {
        noteChangeAt(changedFrom);
        // Rows before the first written again asked for nothing this time, but may still wait.
        m_rendered[index] = renderedAs(index, rendered.start, run, appended, rendered.awaitsResources || asked);
        if (hasMoreToRender())
            noteChangeAt(appendPosition());
        renderSegments();
    }
    edit.endEditBlock();
    return !appended.refillFailed;
}

RenderingChange MarkdownRenderer::setWidth(qreal width)
{
    if (width != m_style.maximumImageWidth) {
        m_style.maximumImageWidth = width;
        if (refitTableColumns(m_document, width))
            noteChangeAt(0);
    }
    return changeMade();
}

} // namespace tarnwick
