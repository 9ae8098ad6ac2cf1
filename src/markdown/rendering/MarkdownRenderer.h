#pragma once

#include "markdown/document/MarkdownResources.h"
#include "markdown/document/MarkdownRun.h"
#include "markdown/document/MarkdownStyle.h"
#include "markdown/rendering/MarkdownSegments.h"
#include "markdown/source/MarkdownPreprocessor.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

class QTextDocument;

namespace tarnwick {

// What one call of the renderer changed.
struct RenderingChange {
    // The document changed from this position on; nothing when it did not.
    std::optional<int> firstPosition;
    // Code blocks from this index on were laid in or changed.
    std::size_t firstCodeBlock = std::numeric_limits<std::size_t>::max();
    // The text shown changed, not only the colours of code.
    bool textChanged = false;
    // Some formula, image or highlighting of the rendering is still on its way.
    bool awaitsResources = false;
};

// Keeps a document showing an answer's Markdown. Each new text is preprocessed and cut into
// segments only where it grew; segments that did not change stay as they are, and code still
// being written grows by its new lines. One call renders at most a turn's share of the work (a
// long table goes in several turns); renderMore() goes on with the rest. Each call returns what
// it changed.
class MarkdownRenderer {
public:
    // A turn's share: this many characters of Markdown, a table cell counting as `cellWork`.
    static constexpr qsizetype workPerTurn = 16 * 1024;
    static constexpr qsizetype cellWork = 64;
    // Code coloured in place costs the layout of every line it touches: a smaller share a turn.
    static constexpr qsizetype recolouringPerTurn = 8 * 1024;

    MarkdownRenderer(QTextDocument& document, MarkdownResources& resources);

    // Shows `rawText` in `style`; a new font or palette renders everything again.
    RenderingChange show(const QString& rawText, const MarkdownStyle& style);
    // Renders everything again.
    RenderingChange renderAll(const MarkdownStyle& style);
    // The document is shown `width` pixels wide from now on: its tables fit that width.
    RenderingChange setWidth(qreal width);
    // Renders again from the first segment whose formula, image or highlighting was on its way.
    RenderingChange renderAwaitingResources();
    // Colours what more has arrived of the highlighting of code that is its segment's only block;
    // lays nothing in again.
    RenderingChange colourAdvancedHighlighting();
    // Whether the text is the whole answer. Only then is a code or math block left open at its end
    // (a fence never closed, display math closed only by the rewrite) highlighted or typeset like
    // any other; while the answer grows it shows as written. Renders that block again when this
    // changes how it shows.
    RenderingChange setComplete(bool complete);
    bool isComplete() const { return m_complete; }
    // The last block shows as still being written.
    bool endsInOpenBlock() const { return m_textEndsInOpenBlock && !m_complete; }
    // Renders the next turn's share of what is left.
    RenderingChange renderMore();
    bool hasMoreToRender() const
    {
        return laysInMore() || std::ranges::any_of(m_recolourings, &Recolouring::hasRunsLeft);
    }
    // Text is left to lay in; what is left besides only colours code laid in.
    bool laysInMore() const
    {
        return m_rendered.size() < m_wanted.size() || (!m_rendered.empty() && m_rendered.back().partial);
    }
    bool awaitsResources() const;
    // Whether the document shows headings with a rule under them, or quotes: where it shows none,
    // painting need not look for them.
    bool showsRuledHeadings() const;
    bool showsQuotes() const;
    // How many segments the text is cut into: a new one means a block has ended.
    std::size_t segmentCount() const { return m_wanted.size(); }

    // The Markdown shown: the text after preprocessing (joined on asking: long text is long to join).
    QString renderedMarkdown() const { return m_preprocessor.text(); }
    const std::vector<RenderedCodeBlock>& codeBlocks() const { return m_codeBlocks; }

private:
    struct RenderedSegment {
        MarkdownSegment segment;
        int start = 0; // document position where its content begins
        std::size_t codeBlocks = 0;
        OpenTable table; // the open table after it
        bool awaitsResources = false; // a formula, image or highlighting was still on its way
        bool showsOpenBlock = false; // its last block was still being written
        bool keepsRoom = false; // it laid in tables that keep room for rows to come
        bool tableOnly = false; // it is one table and nothing else
        bool ruledHeadings = false;
        bool quotes = false;
        bool partial = false; // long code, laid in up to the end of its source so far
    };

    // Where the next segment goes in.
    int appendPosition() const;
    MarkdownRun runFor(std::size_t index) const;
    RenderedSegment renderedAs(std::size_t index, int start, const MarkdownRun& run, const AppendedMarkdown& appended,
        bool awaitedResources) const;
    // Whether `lookUp` left a lookup of the resources pending.
    bool leavesPending(const std::function<void()>& lookUp);
    RenderingChange changeMade();
    void renderFrom(std::size_t first);
    void renderSegments();
    static qsizetype codeShareEnd(const QString& source, qsizetype keptEnd);
    bool growCode(std::size_t index);
    bool keepsClosedCode(std::size_t index);
    void highlightLaidCode(std::size_t index, const QString& language);
    void askForHighlighting(std::size_t index, std::size_t codeBlock, const QString& language);
    bool isLoneCode(std::size_t index, std::size_t codeBlock) const;
    bool recolourAwaitedCode(std::size_t index, std::size_t codeBlock);
    void recolourWith(std::size_t index, std::size_t codeBlock, const QString& language, HighlightedPart part);
    struct Recolouring;
    void recolourMore(Recolouring& recolouring);
    bool growOpenTable(std::size_t index);
    void noteChangeAt(int position);
    void noteRecolouringAt(int position);

    QTextDocument& m_document;
    MarkdownResources& m_resources;
    MarkdownStyle m_style;
    MarkdownPreprocessor m_preprocessor;
    MarkdownSegmenter m_segmenter;
    std::vector<MarkdownSegment> m_wanted;
    bool m_textEndsInOpenBlock = false;
    bool m_complete = false;
    std::vector<RenderedSegment> m_rendered;
    std::vector<RenderedCodeBlock> m_codeBlocks;
    OpenTable m_openTable; // as the last segment laid in left it
    RenderingChange m_change; // so far in this call
    // Code whose highlighting arrived, being coloured a turn's share at a time; the highlighting of
    // long code arrives in pieces, each coloured as it comes.
    struct Recolouring {
        std::size_t segment = 0;
        std::size_t codeBlock = 0;
        CodeRecolouring state;
        qsizetype covered = 0; // of the code, by the runs arrived so far
        QString language;

        bool hasRunsLeft() const { return state.nextSpan < state.spans.size(); }
    };
    std::vector<Recolouring> m_recolourings;
};

} // namespace tarnwick
