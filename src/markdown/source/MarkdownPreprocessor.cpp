#include "markdown/source/MarkdownPreprocessor.h"

#include "markdown/source/MarkdownLines.h"
#include "markdown/source/UnicodeCharacters.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

const QString mathOpeningLine = u"```math"_s;
const QString closingFenceLine = u"```"_s;
const QString displayMathDelimiter = u"$$"_s;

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

QString preprocessTaskListLine(const QString& line)
{
    // Every box has a "[": lines without one are left as they are without looking closer.
    if (!line.contains(u'['))
        return line;
    qsizetype indentation = 0;
    while (indentation < line.size() && isWhitespaceCharacter(line.sliced(indentation, 1)))
        ++indentation;
    const QStringView rest = QStringView(line).sliced(indentation);
    const qsizetype box = MarkdownLines::listMarkerLength(rest, MarkdownLines::MarkerCharacters::unicode);
    if (box == 0 || rest.size() - box < 3 || rest[box] != u'[' || rest[box + 2] != u']')
        return line;
    const QChar mark = rest[box + 1];
    if (mark != u' ' && mark != u'x' && mark != u'X')
        return line;
    return line.first(indentation + box) + taskBox(mark != u' ') + rest.sliced(box + 3).toString();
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
    return trimmedSpacesAndTabs(characters.sliced(2, count - 4).join(QString()));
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
    const qsizetype indentation = MarkdownLines::indentation(line).columns;
    const std::optional<qsizetype> item = MarkdownLines::listItemContentColumn(line);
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
    const qsizetype indentation = MarkdownLines::indentation(line).columns;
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
    if (!mathOpen && !codeFence)
        noteListItems(line, trimmed.isEmpty());
    if (mathOpen) {
        if (trimmed == displayMathDelimiter) {
            output.append(mathFenceIndentation + closingFenceLine);
            mathOpen = false;
        } else if (!trimmed.isEmpty() && MarkdownLines::indentation(line).columns < mathFenceIndentation.size()) {
            // A line less indented than the fence would end the list item the formula is in.
            output.append(mathFenceIndentation + line.sliced(MarkdownLines::indentation(line).end));
        } else {
            output.append(line);
        }
    } else if (codeFence) {
        output.append(line);
        if (MarkdownLines::closesFence(trimmed, *codeFence))
            codeFence.reset();
    } else if (trimmed == displayMathDelimiter) {
        // Written where the "$$" line stands, so that math in a list item stays in the item.
        mathFenceIndentation = mathIndentation(line);
        output.append(mathFenceIndentation + mathOpeningLine);
        mathOpen = true;
    } else if (const std::optional<QString> formula = oneLineDisplayMath(trimmed)) {
        const QString indentation = mathIndentation(line);
        output.append({indentation + mathOpeningLine, indentation + *formula, indentation + closingFenceLine});
    } else if (const auto fence = MarkdownLines::fenceOpening(trimmed)) {
        // Fences are found on the trimmed line, so at any indentation.
        output.append(line);
        codeFence = fence;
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
