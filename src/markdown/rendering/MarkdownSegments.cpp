#include "markdown/rendering/MarkdownSegments.h"

#include "markdown/document/TableWriter.h"
#include "markdown/source/ParseMarkdown.h"
#include "markdown/source/UnicodeCharacters.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// More readings than this at once: the segmenter stops cutting for the rest of the text.
constexpr std::size_t maximumReadings = 8;

// From this length on (128 kB), the allocator maps new pages for every new string.
constexpr qsizetype longOpenSegment = 64 * 1024;

bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// Leading white space in columns, a tab reaching the next multiple of four.
qsizetype indentation(QStringView line)
{
    qsizetype columns = 0;
    for (const QChar c : line) {
        if (c == u' ')
            ++columns;
        else if (c == u'\t')
            columns += 4 - columns % 4;
        else
            break;
    }
    return columns;
}

QStringView withoutIndentation(QStringView line)
{
    qsizetype start = 0;
    while (start < line.size() && (line[start] == u' ' || line[start] == u'\t'))
        ++start;
    return line.sliced(start);
}

// The length of a list marker ("-", "*", "+", "1." or "1)") that starts `text` and is followed by
// white space or the end of the line; 0 for none.
qsizetype listMarkerLength(QStringView text)
{
    if (text.isEmpty())
        return 0;
    qsizetype length = 0;
    if (text[0] == u'-' || text[0] == u'*' || text[0] == u'+') {
        length = 1;
    } else {
        while (length < text.size() && length < 10 && text[length] >= u'0' && text[length] <= u'9')
            ++length;
        if (length == 0 || length > 9 || length == text.size() || (text[length] != u'.' && text[length] != u')'))
            return 0;
        ++length;
    }
    return length == text.size() || text[length] == u' ' || text[length] == u'\t' ? length : 0;
}

// A line that may go on with a list or a quote after a blank line, or start one.
bool continuesContainer(QStringView line)
{
    return line.startsWith(u'>') || listMarkerLength(line) > 0;
}

bool isThematicBreak(QStringView line)
{
    const QStringView text = withoutIndentation(line);
    if (indentation(line) > 3 || text.isEmpty() || (text[0] != u'-' && text[0] != u'*' && text[0] != u'_'))
        return false;
    qsizetype marks = 0;
    for (const QChar c : text) {
        if (c == text[0])
            ++marks;
        else if (c != u' ' && c != u'\t')
            return false;
    }
    return marks >= 3;
}

// md4c 0.4.8 ends a table at a blank line, a quote, a list item or a rule; any other line is a row.
bool endsTable(QStringView line)
{
    const QStringView text = withoutIndentation(line);
    return isBlank(line)
        || (indentation(line) <= 3 && (text.startsWith(u'>') || listMarkerLength(text) > 0 || isThematicBreak(line)));
}

struct Fence {
    QChar character;
    qsizetype length = 0;
};

// A fence opening `text`, which starts at the block's own indentation: three or more backticks
// (with no backtick after them) or tildes.
std::optional<Fence> fenceOpening(QStringView text)
{
    if (indentation(text) > 3)
        return std::nullopt;
    text = withoutIndentation(text);
    if (text.isEmpty() || (text[0] != u'`' && text[0] != u'~'))
        return std::nullopt;
    qsizetype run = 0;
    while (run < text.size() && text[run] == text[0])
        ++run;
    if (run < 3 || (text[0] == u'`' && text.sliced(run).contains(u'`')))
        return std::nullopt;
    return Fence {text[0], run};
}

// md4c 0.4.8 takes a fence line followed by a tab for code, not for the end of the fence.
bool closesFence(QStringView text, const Fence& fence)
{
    text = withoutIndentation(text);
    qsizetype run = 0;
    while (run < text.size() && text[run] == fence.character)
        ++run;
    const QStringView rest = text.sliced(run);
    return run >= fence.length && std::all_of(rest.begin(), rest.end(), [](QChar c) { return c == u' '; });
}

// md4c 0.4.8 ends fenced code in a list item or a quote at an unindented line that starts with the
// same fence character, and reads that line as text (or nothing, when it could close the fence),
// not as a new fence.
bool startsLikeFence(QStringView line, const Fence& fence)
{
    if (indentation(line) > 3)
        return false;
    const QStringView text = withoutIndentation(line);
    qsizetype run = 0;
    while (run < text.size() && text[run] == fence.character)
        ++run;
    return run >= 3;
}

bool isAtxHeading(QStringView line)
{
    qsizetype level = 0;
    while (level < line.size() && line[level] == u'#')
        ++level;
    return level >= 1 && level <= 6 && (level == line.size() || line[level] == u' ' || line[level] == u'\t');
}

// A line made of the characters of a table's delimiter row only, with a pipe and a dash.
bool mayBeDelimiterRow(QStringView line)
{
    bool pipe = false;
    bool dash = false;
    for (const QChar c : line) {
        if (c == u'|')
            pipe = true;
        else if (c == u'-')
            dash = true;
        else if (c != u':' && c != u' ' && c != u'\t')
            return false;
    }
    return pipe && dash;
}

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

// What `line` leaves after the list markers and quote markers in front of it.
struct LineContent {
    QStringView text;
    qsizetype column = 0; // where the text starts, spaces counted as columns
    bool markers = false;
    bool quoted = false;
    bool deepItem = false; // a list marker followed by five or more spaces: its text may be indented code
};

LineContent lineContent(QStringView line)
{
    LineContent content {line};
    while (true) {
        const QStringView text = withoutIndentation(content.text);
        const qsizetype indent = indentation(content.text);
        if (indent > 3)
            break;
        if (text.startsWith(u'>')) {
            qsizetype skip = content.text.size() - text.size() + 1;
            if (skip < content.text.size() && content.text[skip] == u' ')
                ++skip;
            content.text = content.text.sliced(skip);
            content.column += skip;
            content.markers = content.quoted = true;
            continue;
        }
        const qsizetype marker = listMarkerLength(text);
        if (marker == 0)
            break;
        const qsizetype start = content.text.size() - text.size() + marker;
        const QStringView after = content.text.sliced(start);
        const qsizetype spaces = after.size() - withoutIndentation(after).size();
        content.deepItem = indentation(after) >= 5;
        const qsizetype skip = start + (content.deepItem ? 1 : spaces);
        content.text = content.text.sliced(skip);
        content.column += skip;
        content.markers = true;
    }
    return content;
}

// Adds `line` to `text`, which holds `count` lines joined by line feeds.
void appendLine(QString& text, qsizetype& count, const QString& line)
{
    if (count++ > 0)
        text += u'\n';
    text += line;
}

} // namespace

// One reading of where md4c is after a line: in no fence or table, in a top-level fence, in a
// fence inside a list or a quote, or in a top-level table.
struct Reading {
    enum class Kind : quint8 { Normal, TopFence, ContainerFence, Table } kind = Kind::Normal;
    Fence fence;
    qsizetype column = 0; // a container fence's content column
    bool quoted = false;

    friend bool operator==(const Reading& a, const Reading& b)
    {
        return a.kind == b.kind && a.fence.character == b.fence.character && a.fence.length == b.fence.length
            && a.column == b.column && a.quoted == b.quoted;
    }
};

struct MarkdownSegmenter::State {
    std::vector<Reading> readings {Reading {}};
    bool gaveUp = false; // too many readings: no more cuts
    bool whole = false; // a reference definition: one segment
    bool previousBlank = false;
    bool cutBeforeNext = false;
    QString open; // the segment being filled
    qsizetype openLines = 0;
    QString openFirstLine; // its first line that is not blank
    qsizetype openTextLines = 0; // its lines that are not blank
    bool openContinuesTable = false;
    std::optional<QString> tableContext; // a table md4c surely reads: lines that carry its columns
    int tableRows = 0; // rows of that table in the open segment
    QString allText; // every line added, for a whole text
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
        if (!isBlank(line) && openTextLines++ == 0)
            openFirstLine = line;
    }

    void close(std::vector<MarkdownSegment>& closed, bool tableGoesOn)
    {
        closed.push_back({std::exchange(open, {}), openContinuesTable, tableGoesOn});
        openLines = 0;
        openTextLines = 0;
        openFirstLine.clear();
        openContinuesTable = false;
    }

    void process(const QString& line, std::vector<MarkdownSegment>& closed);
    bool continueTable(const QString& line, std::vector<MarkdownSegment>& closed);
    bool startTable(const QString& line);
    static void readNormal(const QString& line, bool previousBlank, std::vector<Reading>& next);
    static void readAfterContainerFence(
        const QString& line, const Reading& fence, bool previousBlank, std::vector<Reading>& next);
    void advance(const QString& line);
};

void MarkdownSegmenter::State::process(const QString& line, std::vector<MarkdownSegment>& closed)
{
    if (whole) {
        append(line);
        return;
    }
    const bool outsideFences = std::any_of(readings.begin(), readings.end(),
        [](const Reading& r) { return r.kind == Reading::Kind::Normal || r.kind == Reading::Kind::Table; });
    if (outsideFences && line.contains(u"]:"_s)) {
        whole = true;
        return;
    }
    if (tableContext && continueTable(line, closed))
        return;

    const bool blank = isBlank(line);
    const bool unindented = !line.isEmpty() && line[0] != u' ' && line[0] != u'\t';
    // Fences inside lists and quotes end at an unindented line that carries no marker.
    const bool atTopLevel = allReadings({Reading::Kind::Normal, Reading::Kind::ContainerFence});
    // md4c 0.4.8 reads a list as tight when a blank line starts the text: a segment never starts
    // with one, so a cut after a heading or fence waits for the next line with text.
    bool cut = !gaveUp && openTextLines > 0 && cutBeforeNext && !blank;
    if (!gaveUp && openTextLines > 0 && !blank && unindented && atTopLevel) {
        const bool endsContainerFence = std::any_of(readings.begin(), readings.end(), [&line](const Reading& r) {
            return r.kind == Reading::Kind::ContainerFence && startsLikeFence(line, r.fence);
        });
        // Blank lines at the end of a segment would be lost to fenced code in a list item that md4c
        // takes them into.
        const bool blanksInContainerFence = previousBlank
            && std::any_of(readings.begin(), readings.end(),
                [](const Reading& r) { return r.kind == Reading::Kind::ContainerFence; });
        if (endsContainerFence || blanksInContainerFence)
            cut = false;
        else if (previousBlank && !continuesContainer(line))
            cut = true;
        else if (fenceOpening(line))
            cut = true;
    }
    cutBeforeNext = cutBeforeNext && blank;
    if (cut)
        close(closed, false);
    if (!gaveUp && startTable(line))
        return;

    const bool heading = !blank && isAtxHeading(line) && atTopLevel;
    const bool inTopFence = allReadings({Reading::Kind::TopFence});
    advance(line);
    if (!gaveUp && (heading || (inTopFence && allReadings({Reading::Kind::Normal}))))
        cutBeforeNext = true;
    append(line);
    previousBlank = blank;
}

// A row of the table md4c surely reads goes into the open segment, or starts the next one when
// the open one holds a segment's worth. False when the line ends the table.
bool MarkdownSegmenter::State::continueTable(const QString& line, std::vector<MarkdownSegment>& closed)
{
    if (!isBlank(line) && firstBlock(*tableContext + u'\n' + line).bodyRows == 1) {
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
    if (openTextLines != 1 || previousBlank || openContinuesTable || !mayBeDelimiterRow(line)
        || !allReadings({Reading::Kind::Normal}))
        return false;
    // md4c must read a table both with the row as it is and with its surplus columns dropped.
    const QString delimiter = shownDelimiterRow(line);
    if (!firstBlock(openFirstLine + u'\n' + line).table
        || (delimiter != line && !firstBlock(openFirstLine + u'\n' + delimiter).table))
        return false;
    tableContext = u"x\n"_s + delimiter;
    tableRows = 0;
    readings = {Reading {Reading::Kind::Table, {}, 0, false}};
    append(delimiter);
    previousBlank = false;
    return true;
}

void MarkdownSegmenter::State::readNormal(const QString& line, bool previousBlank, std::vector<Reading>& next)
{
    if (isBlank(line)) {
        next.push_back({});
        return;
    }
    const LineContent content = lineContent(line);
    if (const std::optional<Fence> fence = fenceOpening(content.text)) {
        const qsizetype column = content.column + indentation(content.text);
        if (content.markers) {
            next.push_back({Reading::Kind::ContainerFence, *fence, column, content.quoted});
            if (content.deepItem)
                next.push_back({});
        } else if (indentation(line) == 0) {
            next.push_back({Reading::Kind::TopFence, *fence, 0, false});
        } else {
            // A top-level fence, or one in a list item whose text starts further in.
            next.push_back({Reading::Kind::TopFence, *fence, 0, false});
            next.push_back({Reading::Kind::ContainerFence, *fence, column, false});
        }
        return;
    }
    if (const std::optional<Fence> fence = fenceOpening(withoutIndentation(line)); fence && indentation(line) >= 4) {
        // Indented code, or a fence in a list item whose text starts four or more columns in; right
        // after a paragraph line md4c 0.4.8 opens a top-level fence with it.
        next.push_back({});
        next.push_back({Reading::Kind::ContainerFence, *fence, indentation(line), false});
        if (!previousBlank)
            next.push_back({Reading::Kind::TopFence, *fence, 0, false});
        return;
    }
    next.push_back({});
    if (!previousBlank && !content.markers && mayBeDelimiterRow(line))
        next.push_back({Reading::Kind::Table, {}, 0, false});
}

// A line that ends fenced code in a list item or a quote by standing outside it.
void MarkdownSegmenter::State::readAfterContainerFence(
    const QString& line, const Reading& fence, bool previousBlank, std::vector<Reading>& next)
{
    if (startsLikeFence(line, fence.fence)) {
        next.push_back({});
        // A shorter run than the fence's may open a new fence instead.
        if (const std::optional<Fence> opening = fenceOpening(line); opening && opening->length < fence.fence.length)
            next.push_back({Reading::Kind::TopFence, *opening, 0, false});
        return;
    }
    readNormal(line, previousBlank, next);
}

void MarkdownSegmenter::State::advance(const QString& line)
{
    std::vector<Reading> next;
    for (const Reading& reading : readings) {
        switch (reading.kind) {
        case Reading::Kind::Normal:
            readNormal(line, previousBlank, next);
            break;
        case Reading::Kind::TopFence:
            if (indentation(line) <= 3 && closesFence(line, reading.fence))
                next.push_back({});
            else
                next.push_back(reading);
            break;
        case Reading::Kind::ContainerFence:
            if (isBlank(line)) {
                // A blank line ends a quote, and fenced code in it with the quote.
                next.push_back(reading.quoted ? Reading {} : reading);
            } else if (reading.quoted) {
                if (!withoutIndentation(line).startsWith(u'>') || indentation(line) > 3)
                    readAfterContainerFence(line, reading, previousBlank, next);
                else if (closesFence(lineContent(line).text, reading.fence))
                    next.push_back({});
                else
                    next.push_back(reading);
            } else if (indentation(line) == 0) {
                readAfterContainerFence(line, reading, previousBlank, next);
            } else if (closesFence(line, reading.fence) && indentation(line) == reading.column) {
                next.push_back({});
            } else if (closesFence(line, reading.fence) || indentation(line) < reading.column) {
                // Less indented than the fence: within the list item's text, or outside the item.
                next.push_back(reading);
                readAfterContainerFence(line, reading, previousBlank, next);
            } else {
                next.push_back(reading);
            }
            break;
        case Reading::Kind::Table:
            if (isBlank(line))
                next.push_back({});
            else if (endsTable(line))
                readNormal(line, previousBlank, next);
            else
                next.push_back(reading);
            break;
        }
    }
    std::vector<Reading> unique;
    for (const Reading& reading : next) {
        if (std::find(unique.begin(), unique.end(), reading) == unique.end())
            unique.push_back(reading);
    }
    if (unique.size() > maximumReadings) {
        gaveUp = true;
        unique = {Reading {}};
    }
    readings = std::move(unique);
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
    return *this;
}

void MarkdownSegmenter::reset()
{
    *m_state = State {};
    m_closed.clear();
}

void MarkdownSegmenter::addLines(const QStringList& lines)
{
    for (const QString& line : lines) {
        appendLine(m_state->allText, m_state->lines, line);
        m_state->process(line, m_closed);
    }
}

MarkdownSegmentation MarkdownSegmenter::segments(const QStringList& tail)
{
    State state = *m_state;
    // A long open segment is written into the buffer of the call before last, which the caller let
    // go of since: into memory in use, not into new pages on every call. A buffer still held
    // elsewhere is left alone.
    QString& buffer = m_openBuffers[m_nextOpenBuffer];
    m_nextOpenBuffer = 1 - m_nextOpenBuffer;
    if (m_state->open.size() >= longOpenSegment && buffer.isDetached()) {
        buffer.truncate(0);
        buffer.append(QStringView(m_state->open));
        state.open = std::move(buffer);
    }
    std::vector<MarkdownSegment> closed;
    for (const QString& line : tail)
        state.process(line, closed);
    MarkdownSegmentation segmentation;
    segmentation.endsInOpenFence = std::any_of(state.readings.begin(), state.readings.end(),
        [](const Reading& r) { return r.kind == Reading::Kind::TopFence || r.kind == Reading::Kind::ContainerFence; });
    if (state.whole) {
        // Only here: joining every line on each update would cost as much as the text is long.
        QString allText = state.allText;
        qsizetype lines = state.lines;
        for (const QString& line : tail)
            appendLine(allText, lines, line);
        segmentation.segments.push_back({allText});
        return segmentation;
    }
    segmentation.segments = m_closed;
    segmentation.segments.insert(segmentation.segments.end(), closed.begin(), closed.end());
    segmentation.segments.push_back({state.open, state.openContinuesTable, false});
    buffer = state.open.size() >= longOpenSegment ? std::move(state.open) : QString();
    return segmentation;
}

MarkdownSegmentation markdownSegments(const QString& markdown)
{
    QStringList lines = markdown.split(u'\n');
    const QString last = lines.takeLast();
    MarkdownSegmenter segmenter;
    segmenter.addLines(lines);
    return segmenter.segments({last});
}

} // namespace tarnwick
