#include "markdown/rendering/MarkdownRenderer.h"

#include "markdown/document/CodeBlockWriter.h"
#include "markdown/document/CodeLineWriter.h"
#include "markdown/source/MarkdownLines.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>

// How the renderer grows code still being written and colours code laid in plain.

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// The fence line that opens `source` when it starts with unindented fenced code (not math).
QStringView openingFence(const QString& source)
{
    const QStringView line = QStringView(source).first(std::max<qsizetype>(source.indexOf(u'\n'), 0));
    const std::optional<MarkdownLines::Fence> fence = MarkdownLines::fenceOpening(line);
    if (!fence || MarkdownLines::indentation(line).end > 0
        || line.sliced(fence->length).trimmed().startsWith(u"math"_s))
        return {};
    return line;
}

// Whether the last line of `source`, fenced code that `fenceLine` opens, closes it: md4c took that
// line for the fence's end, not for code (the line the rewrite adds to close display math can
// close code that a fence inside the math opened).
bool closedByLastLine(const QString& source, QStringView fenceLine)
{
    const qsizetype lastLine = source.lastIndexOf(u'\n') + 1;
    const QStringView line = QStringView(source).sliced(lastLine);
    const std::optional<MarkdownLines::Fence> fence = MarkdownLines::fenceOpening(fenceLine);
    return lastLine > 0 && fence && MarkdownLines::indentation(line).columns <= 3
        && MarkdownLines::closesFence(line, *fence);
}

} // namespace

// Where the next share of the code that `source` opens ends, when `keptEnd` of it is laid in: the
// whole source, or a line end a turn's share on, before the last line with text (which may close
// the fence).
qsizetype MarkdownRenderer::codeShareEnd(const QString& source, qsizetype keptEnd)
{
    if (source.size() - keptEnd <= workPerTurn || openingFence(source).isEmpty())
        return source.size();
    const qsizetype end = source.indexOf(u'\n', keptEnd + workPerTurn) + 1;
    qsizetype lastText = source.size();
    while (lastText > 0 && source[lastText - 1].isSpace())
        --lastText;
    return end > 0 && end <= source.lastIndexOf(u'\n', lastText - 1) ? end : source.size();
}

// Code laid in as still being written grows by its new lines instead of being laid in again: the
// segment is the last one laid in, an unindented fence shown open, and the text only went on. At
// most a turn's share goes in; when the whole segment is in and its fence has closed, the code is
// highlighted like any other.
bool MarkdownRenderer::growCode(std::size_t index)
{
    if (index + 1 != m_rendered.size() || index >= m_wanted.size())
        return false;
    RenderedSegment& rendered = m_rendered[index];
    const QString& wanted = m_wanted[index].source;
    const QString& before = rendered.segment.source;
    const QStringView fence = openingFence(wanted);
    const qsizetype keptEnd = before.lastIndexOf(u'\n') + 1;
    if (!rendered.showsOpenBlock || rendered.codeBlocks != 1 || fence.isEmpty() || keptEnd <= fence.size()
        || closedByLastLine(before, fence) || !QStringView(wanted).startsWith(QStringView(before).first(keptEnd)))
        return false;
    const qsizetype shareEnd = codeShareEnd(wanted, keptEnd);
    const QString source = shareEnd == wanted.size() ? wanted : wanted.first(shareEnd);
    // Every line of the code but its last, which may have grown, stays: the new code begins where
    // the last line of the code laid in began (code ending in a line feed drops it).
    const qsizetype lastLine = before.endsWith(u'\n') ? before.lastIndexOf(u'\n', -2) : keptEnd - 1;
    const qsizetype from = std::max(lastLine + 1, fence.size() + 1);
    const CodeBlockWriter::FencedCode code = CodeBlockWriter::codeOf(fence.toString() + u'\n' + source.sliced(from));
    QTextCursor edit(&m_document);
    edit.beginEditBlock();
    RenderedCodeBlock& block = m_codeBlocks.back();
    noteChangeAt(code.hasLines ? CodeBlockWriter::replaceLastLine(block, code.code, m_style)
                               : CodeBlockWriter::removeLastLine(block, m_style));
    rendered.segment = m_wanted[index];
    rendered.segment.source = source;
    rendered.partial = shareEnd < wanted.size();
    m_change.firstCodeBlock = std::min(m_change.firstCodeBlock, m_codeBlocks.size() - 1);
    if (!rendered.partial && runFor(index).lastBlock == LastBlock::closed) {
        rendered.showsOpenBlock = false;
        highlightLaidCode(index, code.language);
        if (hasMoreToRender())
            noteChangeAt(appendPosition());
        renderSegments();
    }
    edit.endEditBlock();
    return true;
}

// Code whose fence has closed shows the same when only blank lines follow: segment `index` takes
// the wanted one as its own then.
bool MarkdownRenderer::keepsClosedCode(std::size_t index)
{
    RenderedSegment& rendered = m_rendered[index];
    const QString& wanted = m_wanted[index].source;
    const QString& before = rendered.segment.source;
    if (rendered.showsOpenBlock || rendered.codeBlocks != 1 || openingFence(before).isEmpty()
        || wanted.size() <= before.size() || !wanted.startsWith(before)
        || !QStringView(wanted).sliced(before.size()).trimmed().isEmpty())
        return false;
    rendered.segment = m_wanted[index];
    return true;
}

// Asks for the highlighting of the code block of segment `index`, the last one laid in, plain.
void MarkdownRenderer::highlightLaidCode(std::size_t index, const QString& language)
{
    if (!language.isEmpty())
        askForHighlighting(index, m_codeBlocks.size() - 1, language);
}

// Colours code block `codeBlock` of segment `index` with what of its highlighting is there, and
// notes whether the rest is awaited.
void MarkdownRenderer::askForHighlighting(std::size_t index, std::size_t codeBlock, const QString& language)
{
    std::optional<HighlightedPart> part;
    m_rendered[index].awaitsResources
        = leavesPending([&] { part = m_resources.highlightedPart(language, m_codeBlocks[codeBlock].code); });
    if (part)
        recolourWith(index, codeBlock, language, std::move(*part));
}

// Segment `index` is one fenced code block and nothing else.
bool MarkdownRenderer::isLoneCode(std::size_t index, std::size_t codeBlock) const
{
    const RenderedSegment& rendered = m_rendered[index];
    if (rendered.codeBlocks != 1 || rendered.showsOpenBlock || openingFence(rendered.segment.source).isEmpty())
        return false;
    const int end = index + 1 < m_rendered.size() ? m_rendered[index + 1].start : appendPosition();
    return m_codeBlocks[codeBlock].frame->lastPosition() + 1 >= end;
}

// Code laid in plain whose highlighting arrived is coloured where it is, a turn's share at a time,
// instead of being laid in again: the same formats, without laying out every line at once. Long
// code is coloured as its highlighting arrives, piece by piece. True when segment `index` needs
// nothing else: coloured, still waiting, or failed (and so plain, or coloured as far as it got).
bool MarkdownRenderer::recolourAwaitedCode(std::size_t index, std::size_t codeBlock)
{
    if (!isLoneCode(index, codeBlock))
        return false;
    // Long code's highlighting arrives in many pieces: its language is read once.
    const auto colouring = std::ranges::find(m_recolourings, codeBlock, &Recolouring::codeBlock);
    const QString language = colouring != m_recolourings.end()
        ? colouring->language
        : CodeBlockWriter::codeOf(m_rendered[index].segment.source).language;
    askForHighlighting(index, codeBlock, language);
    return true;
}

// The runs of `part` go on from those already being coloured for the same code: only the new ones
// are coloured.
void MarkdownRenderer::recolourWith(
    std::size_t index, std::size_t codeBlock, const QString& language, HighlightedPart part)
{
    auto recolouring = std::ranges::find(m_recolourings, codeBlock, &Recolouring::codeBlock);
    if (recolouring == m_recolourings.end())
        recolouring = m_recolourings.insert(m_recolourings.end(), Recolouring {index, codeBlock, {}, 0, language});
    else if (part.covered <= recolouring->covered)
        return;
    recolouring->state.spans = std::move(part.spans);
    recolouring->covered = part.covered;
    recolourMore(*recolouring);
}

void MarkdownRenderer::recolourMore(Recolouring& recolouring)
{
    CodeRecolouring& state = recolouring.state;
    const RenderedCodeBlock& block = m_codeBlocks[recolouring.codeBlock];
    const qsizetype until
        = (state.nextSpan < state.spans.size() ? state.spans[state.nextSpan].start : 0) + recolouringPerTurn;
    const QTextBlock line = CodeLineWriter::blockOfLine(*block.frame, state.line);
    noteRecolouringAt(line.isValid() ? line.position() : block.frame->firstPosition());
    QTextCursor edit(&m_document);
    edit.beginEditBlock();
    CodeBlockWriter::recolour(block, state, until, m_style);
    edit.endEditBlock();
    std::erase_if(m_recolourings, [this](const Recolouring& done) {
        return !done.hasRunsLeft() && done.covered >= m_codeBlocks[done.codeBlock].code.size();
    });
}

} // namespace tarnwick
