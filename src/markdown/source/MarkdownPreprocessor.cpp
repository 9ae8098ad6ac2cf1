#include "markdown/source/MarkdownPreprocessor.h"

#include "markdown/source/UnicodeCharacters.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

const QString mathOpeningLine = u"```math"_s;
const QString closingFenceLine = u"```"_s;
const QString displayMathDelimiter = u"$$"_s;

struct MarkdownFence {
    // How many leading characters equal `character`.
    static qsizetype prefixLength(const QStringList& characters, const QString& character)
    {
        qsizetype length = 0;
        while (length < characters.size() && characters[length] == character)
            ++length;
        return length;
    }
};

struct ListMarker {
    QString prefix;
    qsizetype end = 0; // index of the first character after the prefix
};

QString joined(const QStringList& characters, qsizetype from, qsizetype to)
{
    QString text;
    for (qsizetype i = from; i < to; ++i)
        text += characters[i];
    return text;
}

QString joined(const QStringList& characters, qsizetype from)
{
    return joined(characters, from, characters.size());
}

// Leading spaces and tabs of `line` from `from` on, in columns from `column` (a tab reaching the
// next multiple of four), and where they end.
struct Indentation {
    qsizetype columns = 0;
    qsizetype end = 0;
};

Indentation indentationOf(QStringView line, qsizetype from = 0, qsizetype column = 0)
{
    Indentation indentation {column, from};
    for (; indentation.end < line.size() && (line[indentation.end] == u' ' || line[indentation.end] == u'\t');
         ++indentation.end)
        indentation.columns += line[indentation.end] == u'\t' ? 4 - indentation.columns % 4 : 1;
    return indentation;
}

// The column where the text of a list item that `line` opens begins, as md4c counts it; nothing
// when the line opens no item.
std::optional<qsizetype> listItemContentColumn(QStringView line)
{
    const Indentation indentation = indentationOf(line);
    qsizetype end = indentation.end;
    if (end < line.size() && (line[end] == u'-' || line[end] == u'*' || line[end] == u'+')) {
        ++end;
    } else {
        while (end < line.size() && end - indentation.end < 9 && line[end] >= u'0' && line[end] <= u'9')
            ++end;
        if (end == indentation.end || end == line.size() || (line[end] != u'.' && line[end] != u')'))
            return std::nullopt;
        ++end;
    }
    const qsizetype markerEnd = indentation.columns + end - indentation.end;
    const Indentation gap = indentationOf(line, end, markerEnd);
    if (gap.end == end && end < line.size())
        return std::nullopt;
    // Up to four columns of white space belong to the marker; after more, or at the end of the
    // line, the text starts one column after it.
    return gap.end == line.size() || gap.columns - markerEnd > 4 ? markerEnd + 1 : gap.columns;
}

// A line that ends the line before it: a line feed, a carriage return (with the line feed after
// it, one line end) or another Unicode line or paragraph separator.
bool isLineSeparator(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

std::optional<ListMarker> listMarkerPrefix(const QStringList& text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype markerEnd = 0;
    if (text[0] == u"-"_s || text[0] == u"*"_s || text[0] == u"+"_s) {
        markerEnd = 1;
    } else {
        while (markerEnd < text.size() && isNumberCharacter(text[markerEnd]))
            ++markerEnd;
        if (markerEnd == 0 || markerEnd == text.size())
            return std::nullopt;
        if (text[markerEnd] != u"."_s && text[markerEnd] != u")"_s)
            return std::nullopt;
        ++markerEnd;
    }
    if (markerEnd >= text.size() || !isWhitespaceCharacter(text[markerEnd]))
        return std::nullopt;
    return ListMarker {joined(text, 0, markerEnd + 1), markerEnd + 1};
}

QString preprocessTaskListLine(const QString& line)
{
    // Every box has a "[": lines without one are left as they are without looking closer.
    if (!line.contains(u'['))
        return line;
    const QStringList characters = graphemeClusters(line);
    qsizetype indentation = 0;
    while (indentation < characters.size() && isWhitespaceCharacter(characters[indentation]))
        ++indentation;
    const QStringList rest = characters.sliced(indentation);
    const std::optional<ListMarker> marker = listMarkerPrefix(rest);
    if (!marker)
        return line;
    const qsizetype box = marker->end;
    if (rest.size() - box < 3 || rest[box] != u"["_s || rest[box + 2] != u"]"_s)
        return line;
    const QString mark = rest[box + 1];
    if (mark != u" "_s && mark != u"x"_s && mark != u"X"_s)
        return line;
    return joined(characters, 0, indentation) + marker->prefix + taskBox(mark != u" "_s) + joined(rest, box + 3);
}

bool closesCodeFence(const QString& trimmed, const QString& fenceCharacter, qsizetype fenceLength)
{
    if (!trimmed.startsWith(fenceCharacter))
        return false;
    const QStringList characters = graphemeClusters(trimmed);
    const qsizetype run = MarkdownFence::prefixLength(characters, fenceCharacter);
    return run > 0 && run >= fenceLength && trimmedSpacesAndTabs(joined(characters, run)).isEmpty();
}

// The one-line form "$$ formula $$": the formula, or nothing when the line is not one.
std::optional<QString> oneLineDisplayMath(const QString& trimmed)
{
    if (!trimmed.startsWith(displayMathDelimiter))
        return std::nullopt;
    const QStringList characters = graphemeClusters(trimmed);
    const qsizetype count = characters.size();
    if (count < 5 || characters[0] != u"$"_s || characters[1] != u"$"_s || characters[count - 2] != u"$"_s
        || characters[count - 1] != u"$"_s)
        return std::nullopt;
    return trimmedSpacesAndTabs(joined(characters, 2, count - 2));
}

// The fence character and run length when the line opens a code fence.
std::optional<std::pair<QString, qsizetype>> codeFenceOpening(const QString& trimmed)
{
    if (!trimmed.startsWith(u'`') && !trimmed.startsWith(u'~'))
        return std::nullopt;
    const QStringList characters = graphemeClusters(trimmed);
    const QString fenceCharacter = characters.first();
    if (fenceCharacter != u"`"_s && fenceCharacter != u"~"_s)
        return std::nullopt;
    const qsizetype run = MarkdownFence::prefixLength(characters, fenceCharacter);
    if (run < 3)
        return std::nullopt;
    return std::pair {fenceCharacter, run};
}

} // namespace

QString taskBox(bool checked)
{
    return checked ? u"\u2611"_s : u"\u2610"_s;
}

void MarkdownPreprocessor::ScanState::noteListItems(const QString& line, bool blank)
{
    if (blank) {
        previousBlank = true;
        return;
    }
    const qsizetype indentation = indentationOf(line).columns;
    const std::optional<qsizetype> item = listItemContentColumn(line);
    // An item ends at a less indented item, or at a less indented line after a blank one.
    if (item || previousBlank) {
        while (!itemColumns.empty() && itemColumns.back() > indentation)
            itemColumns.pop_back();
    }
    if (item)
        itemColumns.push_back(*item);
    previousBlank = false;
}

QString MarkdownPreprocessor::ScanState::mathIndentation(const QString& line) const
{
    const qsizetype indentation = indentationOf(line).columns;
    const auto inside = std::find_if(
        itemColumns.rbegin(), itemColumns.rend(), [indentation](qsizetype column) { return column <= indentation; });
    return QString(inside == itemColumns.rend() ? 0 : *inside, u' ');
}

void MarkdownPreprocessor::ScanState::scan(const QString& rawLine, QStringList& output)
{
    // md4c passes a NUL on as it is in places (code, math), and no font has a glyph for it: the
    // height of its line would depend on which fallback fonts happen to be loaded.
    const QString line
        = rawLine.contains(QChar(0)) ? QString(rawLine).replace(QChar(0), QChar::ReplacementCharacter) : rawLine;
    const QString trimmed = trimmedSpacesAndTabs(line);
    if (!mathOpen && fenceCharacter.isEmpty())
        noteListItems(line, trimmed.isEmpty());
    if (mathOpen) {
        if (trimmed == displayMathDelimiter) {
            output.append(mathFenceIndentation + closingFenceLine);
            mathOpen = false;
        } else if (!trimmed.isEmpty() && indentationOf(line).columns < mathFenceIndentation.size()) {
            // A line less indented than the fence would end the list item the formula is in.
            output.append(mathFenceIndentation + line.sliced(indentationOf(line).end));
        } else {
            output.append(line);
        }
    } else if (!fenceCharacter.isEmpty()) {
        output.append(line);
        if (closesCodeFence(trimmed, fenceCharacter, fenceLength)) {
            fenceCharacter.clear();
            fenceLength = 0;
        }
    } else if (trimmed == displayMathDelimiter) {
        // Written where the "$$" line stands, so that math in a list item stays in the item.
        mathFenceIndentation = mathIndentation(line);
        output.append(mathFenceIndentation + mathOpeningLine);
        mathOpen = true;
    } else if (const std::optional<QString> formula = oneLineDisplayMath(trimmed)) {
        const QString indentation = mathIndentation(line);
        output.append({indentation + mathOpeningLine, indentation + *formula, indentation + closingFenceLine});
    } else if (const auto fence = codeFenceOpening(trimmed)) {
        output.append(line);
        fenceCharacter = fence->first;
        fenceLength = fence->second;
    } else {
        output.append(preprocessTaskListLine(line));
    }
}

void MarkdownPreprocessor::ScanState::finish(QStringList& output) const
{
    if (mathOpen)
        output.append(mathFenceIndentation + closingFenceLine);
}

MarkdownPreprocessor::Update MarkdownPreprocessor::update(const QString& markdown)
{
    Update update;
    // Lines that have ended stay as they were rewritten while the text goes on from them.
    if (!QStringView(markdown).startsWith(m_endedLines)) {
        update.restarted = true;
        m_endedLines.clear();
        m_stableText.clear();
        m_state = ScanState {};
    }
    qsizetype lineStart = m_endedLines.size();
    qsizetype lineEnd = markdown.size(); // of the line still arriving
    for (qsizetype i = lineStart; i < markdown.size(); ++i) {
        if (!isLineSeparator(markdown[i]))
            continue;
        if (markdown[i] == u'\r' && i + 1 == markdown.size()) {
            // A line feed may still follow: the line has not ended yet.
            lineEnd = i;
            break;
        }
        m_state.scan(markdown.sliced(lineStart, i - lineStart), update.newLines);
        if (markdown[i] == u'\r' && markdown[i + 1] == u'\n')
            ++i;
        lineStart = i + 1;
    }
    for (const QString& line : std::as_const(update.newLines))
        m_stableText += line + u'\n';
    // Only what was added is copied: holding the text itself would make its owner copy it whole
    // when it next grows.
    m_endedLines.append(QStringView(markdown).sliced(m_endedLines.size(), lineStart - m_endedLines.size()));
    ScanState tail = m_state;
    tail.scan(markdown.sliced(lineStart, lineEnd - lineStart), update.tailLines);
    tail.finish(update.tailLines);
    update.mathOpen = tail.mathOpen;
    m_tail = update.tailLines;
    return update;
}

QString MarkdownPreprocessor::text() const
{
    return m_stableText + m_tail.join(u'\n');
}

} // namespace tarnwick
