#include "markdown/rendering/SegmentReadings.h"

#include <algorithm>
#include <optional>

namespace tarnwick {

namespace {

using Fence = MarkdownLines::Fence;
using Kind = SegmentReading::Kind;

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
        const QStringView text = MarkdownLines::withoutIndentation(content.text);
        if (MarkdownLines::indentation(content.text).columns > 3)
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
        const qsizetype marker = MarkdownLines::listMarkerLength(text);
        if (marker == 0)
            break;
        const qsizetype start = content.text.size() - text.size() + marker;
        const MarkdownLines::Indentation after = MarkdownLines::indentation(content.text, start);
        content.deepItem = after.columns >= 5;
        const qsizetype skip = content.deepItem ? start + 1 : after.end;
        content.text = content.text.sliced(skip);
        content.column += skip;
        content.markers = true;
    }
    return content;
}

// md4c 0.4.8 ends a table at a blank line, a quote, a list item or a rule; any other line is a row.
bool endsTable(QStringView line)
{
    const QStringView text = MarkdownLines::withoutIndentation(line);
    return MarkdownLines::isBlank(line)
        || (MarkdownLines::indentation(line).columns <= 3
            && (text.startsWith(u'>') || MarkdownLines::listMarkerLength(text) > 0
                || MarkdownLines::isThematicBreak(line)));
}

void readNormal(QStringView line, bool previousBlank, std::vector<SegmentReading>& next)
{
    if (MarkdownLines::isBlank(line)) {
        next.push_back({});
        return;
    }
    const LineContent content = lineContent(line);
    const qsizetype indentation = MarkdownLines::indentation(line).columns;
    if (const std::optional<Fence> fence = MarkdownLines::fenceOpening(content.text)) {
        const qsizetype column = content.column + MarkdownLines::indentation(content.text).columns;
        if (content.markers) {
            next.push_back({Kind::containerFence, *fence, column, content.quoted});
            if (content.deepItem)
                next.push_back({});
        } else if (indentation == 0) {
            next.push_back({Kind::topFence, *fence, 0, false});
        } else {
            // A top-level fence, or one in a list item whose text starts further in.
            next.push_back({Kind::topFence, *fence, 0, false});
            next.push_back({Kind::containerFence, *fence, column, false});
        }
        return;
    }
    if (const std::optional<Fence> fence = MarkdownLines::fenceOpening(MarkdownLines::withoutIndentation(line));
        fence && indentation >= 4) {
        // Indented code, or a fence in a list item whose text starts four or more columns in; right
        // after a paragraph line md4c 0.4.8 opens a top-level fence with it.
        next.push_back({});
        next.push_back({Kind::containerFence, *fence, indentation, false});
        if (!previousBlank)
            next.push_back({Kind::topFence, *fence, 0, false});
        return;
    }
    next.push_back({});
    if (!previousBlank && !content.markers && MarkdownLines::mayBeDelimiterRow(line))
        next.push_back({Kind::table, {}, 0, false});
}

// A line that ends fenced code in a list item or a quote by standing outside it. md4c 0.4.8 skips
// the line's run of the fence's character first and reads what follows the run.
void readAfterContainerFence(
    QStringView line, const SegmentReading& fence, bool previousBlank, std::vector<SegmentReading>& next)
{
    const QStringView text = MarkdownLines::withoutIndentation(line);
    const qsizetype run = MarkdownLines::prefixLength(text, fence.fence.character);
    if (run == 0) {
        readNormal(line, previousBlank, next);
    } else if (const std::optional<Fence> opened = MarkdownLines::fenceAfterEndedFence(line, fence.fence)) {
        next.push_back({Kind::topFence, *opened, 0, false});
    } else if (const QStringView rest = text.sliced(run); !rest.isEmpty() && rest[0] != u' ' && rest[0] != u'\t') {
        readNormal(rest, previousBlank, next);
    } else {
        next.push_back({});
    }
}

void readLine(const SegmentReading& reading, QStringView line, bool previousBlank, std::vector<SegmentReading>& next)
{
    const qsizetype indentation = MarkdownLines::indentation(line).columns;
    switch (reading.kind) {
    case Kind::normal:
        readNormal(line, previousBlank, next);
        break;
    case Kind::topFence:
        if (indentation <= 3 && MarkdownLines::closesFence(line, reading.fence))
            next.push_back({});
        else
            next.push_back(reading);
        break;
    case Kind::containerFence:
        if (MarkdownLines::isBlank(line)) {
            // A blank line ends a quote, and fenced code in it with the quote.
            next.push_back(reading.quoted ? SegmentReading {} : reading);
        } else if (reading.quoted) {
            if (!MarkdownLines::withoutIndentation(line).startsWith(u'>') || indentation > 3)
                readAfterContainerFence(line, reading, previousBlank, next);
            else if (MarkdownLines::closesFence(lineContent(line).text, reading.fence))
                next.push_back({});
            else
                next.push_back(reading);
        } else if (indentation == 0) {
            readAfterContainerFence(line, reading, previousBlank, next);
        } else if (MarkdownLines::closesFence(line, reading.fence) && indentation == reading.column) {
            next.push_back({});
        } else if (MarkdownLines::closesFence(line, reading.fence) || indentation < reading.column) {
            // Less indented than the fence: within the list item's text, or outside the item.
            next.push_back(reading);
            readAfterContainerFence(line, reading, previousBlank, next);
        } else {
            next.push_back(reading);
        }
        break;
    case Kind::table:
        if (MarkdownLines::isBlank(line))
            next.push_back({});
        else if (endsTable(line))
            readNormal(line, previousBlank, next);
        else
            next.push_back(reading);
        break;
    }
}

} // namespace

std::vector<SegmentReading> readingsAfter(
    const std::vector<SegmentReading>& readings, QStringView line, bool previousBlank)
{
    std::vector<SegmentReading> next;
    for (const SegmentReading& reading : readings)
        readLine(reading, line, previousBlank, next);
    std::vector<SegmentReading> unique;
    for (const SegmentReading& reading : next) {
        if (std::find(unique.begin(), unique.end(), reading) == unique.end())
            unique.push_back(reading);
    }
    return unique;
}

} // namespace tarnwick
