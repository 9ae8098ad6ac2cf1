#include "conversation/markdown/MarkdownRenderer.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// Same look: the width only bounds images laid in later.
bool sameLook(const MarkdownStyle& a, const MarkdownStyle& b)
{
    return a.font == b.font && a.codeFont == b.codeFont && a.palette == b.palette;
}

bool sameSegment(const MarkdownSegment& a, const MarkdownSegment& b)
{
    // Segments that did not change share their text.
    const bool sameText
        = a.source.size() == b.source.size() && (a.source.constData() == b.source.constData() || a.source == b.source);
    return sameText && a.continuesTable == b.continuesTable && a.tableGoesOn == b.tableGoesOn;
}

// Where the next rendering begins: a last block of no height is taken for new content.
int appendPosition(const QTextDocument& document)
{
    const QTextBlock last = document.lastBlock();
    return isCollapsedBlock(last) ? last.position() : document.characterCount() - 1;
}

// The fence line that opens `source` when it starts with unindented fenced code (not math).
QStringView openingFence(const QString& source)
{
    const QStringView line = QStringView(source).first(std::max<qsizetype>(source.indexOf(u'\n'), 0));
    const QChar fence = line.isEmpty() ? QChar() : line[0];
    if (fence != u'`' && fence != u'~')
        return {};
    qsizetype run = 0;
    while (run < line.size() && line[run] == fence)
        ++run;
    const QStringView info = line.sliced(run).trimmed();
    if (run < 3 || (fence == u'`' && info.contains(u'`')) || info.startsWith(u"math"_s))
        return {};
    return line;
}

} // namespace

MarkdownRenderer::MarkdownRenderer(QTextDocument& document, MarkdownResources& resources)
    : m_document(document),
      m_resources(resources)
{
}

void MarkdownRenderer::show(const QString& rawText, const MarkdownStyle& style)
{
    const MarkdownPreprocessor::Update update = m_preprocessor.update(rawText);
    if (update.restarted)
        m_segmenter.reset();
    m_segmenter.addLines(update.newLines);
    MarkdownSegmentation segmentation = m_segmenter.segments(update.tailLines);
    m_wanted = std::move(segmentation.segments);
    m_textEndsInOpenBlock = update.mathOpen || segmentation.endsInOpenFence;
    m_endsInOpenBlock = m_textEndsInOpenBlock && !m_complete;
    m_renderedMarkdown = m_preprocessor.text();
    if (!sameLook(style, m_style)) {
        renderAll(style);
        return;
    }
    m_style = style;
    std::size_t first = 0;
    while (first < m_rendered.size() && first < m_wanted.size() && !m_rendered[first].showsOpenBlock
        && sameSegment(m_rendered[first].segment, m_wanted[first]))
        ++first;
    if (first == m_rendered.size() && first == m_wanted.size())
        return;
    if (!growOpenCode(first))
        renderFrom(first);
}

void MarkdownRenderer::renderAll(const MarkdownStyle& style)
{
    m_style = style;
    renderFrom(0);
}

bool MarkdownRenderer::awaitsResources() const
{
    return std::any_of(
        m_rendered.begin(), m_rendered.end(), [](const RenderedSegment& segment) { return segment.awaitsResources; });
}

void MarkdownRenderer::renderAwaitingResources()
{
    const auto awaiting = std::find_if(
        m_rendered.begin(), m_rendered.end(), [](const RenderedSegment& segment) { return segment.awaitsResources; });
    if (awaiting != m_rendered.end())
        renderFrom(static_cast<std::size_t>(awaiting - m_rendered.begin()));
}

void MarkdownRenderer::setComplete(bool complete)
{
    m_complete = complete;
    const bool endsInOpenBlock = m_textEndsInOpenBlock && !complete;
    if (endsInOpenBlock == m_endsInOpenBlock)
        return;
    m_endsInOpenBlock = endsInOpenBlock;
    // Only the last segment holds the open block; one not laid in yet takes the new state then.
    if (!m_rendered.empty() && m_rendered.size() == m_wanted.size())
        renderFrom(m_rendered.size() - 1);
}

void MarkdownRenderer::renderMore()
{
    if (!hasMoreToRender())
        return;
    noteChangeAt(appendPosition(m_document));
    QTextCursor edit(&m_document);
    edit.beginEditBlock();
    renderSegments();
    edit.endEditBlock();
}

std::size_t MarkdownRenderer::takeFirstChangedCodeBlock()
{
    return std::exchange(m_firstChangedCodeBlock, std::numeric_limits<std::size_t>::max());
}

std::optional<int> MarkdownRenderer::takeFirstChangedPosition()
{
    return std::exchange(m_firstChangedPosition, std::nullopt);
}

void MarkdownRenderer::noteChangeAt(int position)
{
    m_firstChangedPosition = std::min(m_firstChangedPosition.value_or(position), position);
}

void MarkdownRenderer::renderFrom(std::size_t first)
{
    first = std::min(first, m_rendered.size());
    std::size_t keptCodeBlocks = 0;
    for (std::size_t i = 0; i < first; ++i)
        keptCodeBlocks += m_rendered[i].codeBlocks;
    // Frames of the dropped blocks go away with their text: forget them first.
    m_codeBlocks.resize(keptCodeBlocks);
    m_firstChangedCodeBlock = std::min(m_firstChangedCodeBlock, keptCodeBlocks);
    const int removeFrom = first < m_rendered.size() ? m_rendered[first].start : -1;
    noteChangeAt(first == 0 ? 0 : removeFrom >= 0 ? removeFrom : appendPosition(m_document));
    m_rendered.resize(first);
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

void MarkdownRenderer::renderSegments()
{
    // At least one segment a turn, however large.
    for (qsizetype work = 0; m_rendered.size() < m_wanted.size() && work < workPerTurn;) {
        const std::size_t i = m_rendered.size();
        const MarkdownSegment& segment = m_wanted[i];
        const bool open = m_endsInOpenBlock && i + 1 == m_wanted.size();
        MarkdownRun run;
        run.lastBlock = open ? LastBlock::stillOpen : LastBlock::closed;
        run.continuesTable = segment.continuesTable;
        if (segment.continuesTable && i > 0)
            run.tableColumns = m_rendered[i - 1].lastTableColumns;
        run.tableGoesOn = segment.tableGoesOn;
        const quint64 pendingBefore = m_resources.pendingLookups();
        const int start = appendPosition(m_document);
        AppendedMarkdown appended = appendMarkdown(m_document, segment.source, m_style, m_resources, run);
        m_rendered.push_back({segment, start, appended.codeBlocks.size(), appended.lastTableColumns,
            m_resources.pendingLookups() != pendingBefore, open});
        m_firstChangedCodeBlock = std::min(m_firstChangedCodeBlock, m_codeBlocks.size());
        m_codeBlocks.insert(m_codeBlocks.end(), appended.codeBlocks.begin(), appended.codeBlocks.end());
        work += segment.source.size() + cellWork * appended.tableCells;
    }
}

// Code still being written grows by its new lines instead of being laid in again: the last
// segment is an unindented fence that was open and still is, and the text only went on.
bool MarkdownRenderer::growOpenCode(std::size_t index)
{
    if (index + 1 != m_rendered.size() || index + 1 != m_wanted.size() || !m_endsInOpenBlock)
        return false;
    RenderedSegment& rendered = m_rendered[index];
    const QString& source = m_wanted[index].source;
    const QStringView fence = openingFence(source);
    const qsizetype keptEnd = rendered.segment.source.lastIndexOf(u'\n') + 1;
    if (!rendered.showsOpenBlock || rendered.codeBlocks != 1 || fence.isEmpty() || keptEnd <= fence.size()
        || !QStringView(source).startsWith(QStringView(rendered.segment.source).first(keptEnd)))
        return false;
    // Every line of the code but its last, which may have grown, stays.
    RenderedCodeBlock& block = m_codeBlocks.back();
    const auto keptLines = static_cast<int>(block.code.count(u'\n'));
    qsizetype from = fence.size() + 1;
    for (int line = 0; line < keptLines && from > 0; ++line)
        from = source.indexOf(u'\n', from) + 1;
    if (from <= 0)
        return false;
    const QString newCode = CodeBlockWriter::codeOf(fence.toString() + u'\n' + source.sliced(from));
    QTextCursor edit(&m_document);
    edit.beginEditBlock();
    noteChangeAt(CodeBlockWriter::replaceLines(block, keptLines, newCode, m_style));
    edit.endEditBlock();
    rendered.segment = m_wanted[index];
    m_firstChangedCodeBlock = std::min(m_firstChangedCodeBlock, m_codeBlocks.size() - 1);
    return true;
}

} // namespace tarnwick
