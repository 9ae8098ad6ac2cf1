#include "markdown/rendering/MarkdownSegments.h"

#include "markdown/document/TableWriter.h"
#include "markdown/rendering/SegmentReadings.h"
#include "markdown/source/MarkdownLines.h"
#include "markdown/source/ParseMarkdown.h"
#include "markdown/source/UnicodeCharacters.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// More readings than this at once: the segmenter stops cutting for the rest of the text.
constexpr std::size_t maximumReadings = 8;

// From this length on (128 kB), the allocator maps new pages for every new string.
constexpr qsizetype longOpenSegment = 64 * 1024;

// The delimiter row with its columns past the ones shown dropped, so that md4c's work on every
// row does not grow with a column count no reader sees (the table writer shows the same either way).
QString shownDelimiterRow(const QString& line)
{
    const QString trimmed = trimmedSpacesAndTabs(line);
    QStringView cells = trimmed;
    if (cells.startsWith(u'|'))
        cells = cells.sliced(1);
    if (cells.endsWith(u'|'))
        cells = cells.chopped(1);
    const QList<QStringView> parts = cells.split(u'|');
    if (parts.size() <= TableWriter::maximumColumns + 1)
        return line;
    QString shown = u"|"_s;
    for (qsizetype i = 0; i <= TableWriter::maximumColumns; ++i)
        shown += parts[i].toString() + u'|';
    return shown;
}

// The shape of the first top-level block md4c reads in a text.
struct FirstBlockProbe {
    int depth = 0;
    bool seen = false;
    bool table = false;
    unsigned bodyRows = 0;

    void enterBlock(MD_BLOCKTYPE type, const void* detail)
    {
        if (depth++ == 1 && !seen) {
            seen = true;
            table = type == MD_BLOCK_TABLE;
            if (table)
                bodyRows = static_cast<const MD_BLOCK_TABLE_DETAIL*>(detail)->body_row_count;
        }
    }
    void leaveBlock(MD_BLOCKTYPE) { --depth; }
    void enterSpan(MD_SPANTYPE, const void*) { }
    void leaveSpan(MD_SPANTYPE) { }
    void text(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE) { }
    bool stopped() const { return seen && depth <= 1; }
};

FirstBlockProbe firstBlock(const QString& markdown)
{
    FirstBlockProbe probe;
    parseMarkdown(markdown.toUtf8(), probe);
    return probe;
}

// Adds `line` to `text`, which holds `count` lines joined by line feeds.
void appendLine(QString& text, qsizetype& count, const QString& line)
{
    if (count++ > 0)
        text += u'\n';
    text += line;
}

// A line that may go on with a list or a quote after a blank line, or start one.
bool continuesContainer(QStringView line)
{
    return line.startsWith(u'>') || MarkdownLines::listMarkerLength(line) > 0;
}

// md4c 0.4.8 ends fenced code in a list item or a quote at an unindented line that starts with a
// run of three of the same fence character, and reads that line as text (or nothing, when it
// could close the fence), not as a new fence: cut before it, the line would open one.
bool startsLikeFence(QStringView line, const MarkdownLines::Fence& fence)
{
    return MarkdownLines::indentation(line).columns <= 3
        && MarkdownLines::prefixLength(MarkdownLines::withoutIndentation(line), fence.character) >= 3;
}

using Reading = SegmentReading;

} // namespace

struct MarkdownSegmenter::State {
    std::vector<Reading> readings {Reading {}};
    bool gaveUp = false; // too many readings: no more cuts
    bool whole = false; // a reference definition: one segment
    bool previousBlank = false;
    bool cutBeforeNext = false;
    QString open; // the segment being filled; the whole text once it is one segment
    quint64 openNumber = 0; // counts the segments begun, so that a buffer knows what it holds
    qsizetype openLines = 0;
    QString openFirstLine; // its first line that is not blank
    qsizetype openTextLines = 0; // its lines that are not blank
    bool openContinuesTable = false;
    std::optional<QString> tableContext; // a table md4c surely reads: lines that carry its columns
    int tableRows = 0; // rows of that table in the open segment
    QString allText; // every line added, for a whole text, until it is one
    qsizetype lines = 0;

    bool allReadings(std::initializer_list<Reading::Kind> kinds) const
    {
        return std::all_of(readings.begin(), readings.end(), [kinds](const Reading& reading) {
            return std::find(kinds.begin(), kinds.end(), reading.kind) != kinds.end();
        });
    }

    void append(const QString& line)
    {
        if (openLines++ > 0)
            open += u'\n';
        open += line;
        if (!MarkdownLines::isBlank(line) && openTextLines++ == 0)
            openFirstLine = line;
    }

    void close(std::vector<MarkdownSegment>& closed, bool tableGoesOn)
    {
        closed.push_back({std::exchange(open, {}), openContinuesTable, tableGoesOn});
        ++openNumber;
        openLines = 0;
        openTextLines = 0;
        openFirstLine.clear();
        openContinuesTable = false;
    }

    // The text found to be one segment: every line so far is the open one.
    void becomeWhole()
    {
        open = std::exchange(allText, {});
        openLines = lines;
        ++openNumber;
    }

    void process(const QString& line, std::vector<MarkdownSegment>& closed);
    bool continueTable(const QString& line, std::vector<MarkdownSegment>& closed);
    bool startTable(const QString& line);
    void advance(const QString& line);
};

void MarkdownSegmenter::State::process(const QString& line, std::vector<MarkdownSegment>& closed)
{
    if (whole) {
        append(line);
        return;
    }
    const bool outsideFences = std::any_of(readings.begin(), readings.end(),
        [](const Reading& r) { return r.kind == Reading::Kind::normal || r.kind == Reading::Kind::table; });
    if (outsideFences && line.contains(u"]:"_s)) {
        whole = true;
        return;
    }
    if (tableContext && continueTable(line, closed))
        return;

    const bool blank = MarkdownLines::isBlank(line);
    const bool unindented = !line.isEmpty() && line[0] != u' ' && line[0] != u'\t';
    // Fences inside lists and quotes end at an unindented line that carries no marker.
    const bool atTopLevel = allReadings({Reading::Kind::normal, Reading::Kind::containerFence});
    // md4c 0.4.8 reads a list as tight when a blank line starts the text: a segment never starts
    // with one, so a cut after a heading or fence waits for the next line with text.
    bool cut = !gaveUp && openTextLines > 0 && cutBeforeNext && !blank;
    if (!gaveUp && openTextLines > 0 && !blank && unindented && atTopLevel) {
        const bool endsContainerFence = std::any_of(readings.begin(), readings.end(), [&line](const Reading& r) {
            return r.kind == Reading::Kind::containerFence && startsLikeFence(line, r.fence);
        });
        // Blank lines at the end of a segment would be lost to fenced code in a list item that md4c
        // takes them into.
        const bool blanksInContainerFence = previousBlank
            && std::any_of(readings.begin(), readings.end(),
                [](const Reading& r) { return r.kind == Reading::Kind::containerFence; });
        if (endsContainerFence || blanksInContainerFence)
            cut = false;
        else if (previousBlank && !continuesContainer(line))
            cut = true;
        else if (MarkdownLines::fenceOpening(line))
            cut = true;
    }
    cutBeforeNext = cutBeforeNext && blank;
    if (cut)
        close(closed, false);
    if (!gaveUp && startTable(line))
        return;

    const bool heading = !blank && MarkdownLines::isAtxHeading(line) && atTopLevel;
    const bool inTopFence = allReadings({Reading::Kind::topFence});
    advance(line);
    if (!gaveUp && (heading || (inTopFence && allReadings({Reading::Kind::normal}))))
        cutBeforeNext = true;
    append(line);
    previousBlank = blank;
}

// A row of the table md4c surely reads goes into the open segment, or starts the next one when
// the open one holds a segment's worth. False when the line ends the table.
bool MarkdownSegmenter::State::continueTable(const QString& line, std::vector<MarkdownSegment>& closed)
{
    if (!MarkdownLines::isBlank(line) && firstBlock(*tableContext + u'\n' + line).bodyRows == 1) {
        // The first segment holds the header row too.
        const int segmentRows = TableWriter::rowsPerSegment - (openContinuesTable ? 0 : 1);
        if (tableRows >= segmentRows) {
            close(closed, true);
            append(tableContext->section(u'\n', 0, 0));
            append(tableContext->section(u'\n', 1, 1));
            openContinuesTable = true;
            tableRows = 0;
        }
        append(line);
        ++tableRows;
        previousBlank = false;
        return true;
    }
    tableContext.reset();
    readings = {Reading {}};
    return false;
}

// A delimiter row under the segment's first line, which md4c reads as a top-level table.
bool MarkdownSegmenter::State::startTable(const QString& line)
{
    // The header is the line before, and only blank lines come before it in the segment.
    if (openTextLines != 1 || previousBlank || openContinuesTable || !MarkdownLines::mayBeDelimiterRow(line)
        || !allReadings({Reading::Kind::normal}))
        return false;
    // md4c must read a table both with the row as it is and with its surplus columns dropped.
    const QString delimiter = shownDelimiterRow(line);
    if (!firstBlock(openFirstLine + u'\n' + line).table
        || (delimiter != line && !firstBlock(openFirstLine + u'\n' + delimiter).table))
        return false;
    tableContext = u"x\n"_s + delimiter;
    tableRows = 0;
    readings = {Reading {Reading::Kind::table, {}, 0, false}};
    append(delimiter);
    previousBlank = false;
    return true;
}

void MarkdownSegmenter::State::advance(const QString& line)
{
    readings = readingsAfter(readings, line, previousBlank);
    if (readings.size() > maximumReadings) {
        gaveUp = true;
        readings = {Reading {}};
    }
}

MarkdownSegmenter::MarkdownSegmenter() : m_state(std::make_unique<State>())
{
}

MarkdownSegmenter::~MarkdownSegmenter() = default;

MarkdownSegmenter::MarkdownSegmenter(const MarkdownSegmenter& other)
    : m_state(std::make_unique<State>(*other.m_state)),
      m_closed(other.m_closed)
{
}

MarkdownSegmenter& MarkdownSegmenter::operator=(const MarkdownSegmenter& other)
{
    *m_state = *other.m_state;
    m_closed = other.m_closed;
    // The buffers held another segmenter's text.
    m_openBuffers = {};
    return *this;
}

void MarkdownSegmenter::reset()
{
    *m_state = State {};
    m_closed.clear();
    m_openBuffers = {};
}

void MarkdownSegmenter::addLines(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (!m_state->whole)
            appendLine(m_state->allText, m_state->lines, line);
        const bool wasWhole = m_state->whole;
        m_state->process(line, m_closed);
        if (m_state->whole && !wasWhole) {
            m_state->becomeWhole();
            m_closed.clear();
        }
    }
}

MarkdownSegmentation MarkdownSegmenter::segments(const QStringList& tail)
{
    State state = *m_state;
    // A long open segment is written into the buffer of the call before last, which the caller let
    // go of since: into memory in use, not into new pages on every call, and only what it grew by
    // since. A buffer still held elsewhere is left alone.
    OpenBuffer& buffer = m_openBuffers[m_nextOpenBuffer];
    m_nextOpenBuffer = 1 - m_nextOpenBuffer;
    if (m_state->open.size() >= longOpenSegment && buffer.text.isDetached()) {
        const QStringView open = m_state->open;
        const qsizetype kept
            = buffer.openNumber == m_state->openNumber ? std::min(buffer.sharedLength, open.size()) : 0;
        buffer.text.truncate(kept);
        buffer.text.append(open.sliced(kept));
        state.open = std::move(buffer.text);
    }
    std::vector<MarkdownSegment> closed;
    for (const QString& line : tail)
        state.process(line, closed);
    if (state.whole && !m_state->whole) {
        // Rare: only while the line that makes the text one segment is still arriving.
        state.becomeWhole();
        for (const QString& line : tail)
            state.append(line);
    }
    MarkdownSegmentation segmentation;
    segmentation.endsInOpenFence = std::any_of(state.readings.begin(), state.readings.end(),
        [](const Reading& r) { return r.kind == Reading::Kind::topFence || r.kind == Reading::Kind::containerFence; });
    if (!state.whole) {
        segmentation.segments = m_closed;
        segmentation.segments.insert(segmentation.segments.end(), closed.begin(), closed.end());
    }
    segmentation.segments.push_back({state.open, state.openContinuesTable, false});
    const bool sameOpen = state.openNumber == m_state->openNumber;
    buffer = {state.open.size() >= longOpenSegment ? std::move(state.open) : QString(), m_state->openNumber,
        sameOpen ? m_state->open.size() : 0};
    return segmentation;
}

} // namespace tarnwick
