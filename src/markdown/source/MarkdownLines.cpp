/*
 * Classifies single lines of Markdown by their characters, keeping no state between calls. Much of
 * it rests on one indentation measure, which yields columns for comparing with block limits and an
 * index for slicing the text. Fence questions build on the run length of one character, and the
 * fence returned at an opening is what a caller passes back to ask whether a later line closes it.
 * List questions first find the marker's length, then measure the gap after it in columns.
 */
#include "markdown/source/MarkdownLines.h"

#include "markdown/source/UnicodeCharacters.h"

#include <algorithm>

namespace tarnwick {

namespace {

constexpr qsizetype tabStop = 4;
// md4c reads more leading white space than this as indented code.
constexpr qsizetype maximumBlockIndentation = 3;
constexpr qsizetype md4cNumberDigits = 9;
// A list item's text starts at most this many columns after its marker.
constexpr qsizetype maximumMarkerGap = 4;

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The code point that starts at `at`, as a view of its one or two units.
QStringView codePointAt(QStringView text, qsizetype at)
{
    const bool pair = at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate();
    return text.sliced(at, pair ? 2 : 1);
}

// Where the number a marker starts with ends.
qsizetype numberEnd(QStringView text, MarkdownLines::MarkerCharacters characters)
{
    qsizetype end = 0;
    if (characters == MarkdownLines::MarkerCharacters::md4c) {
        // Reads up to ten digits so that a number that is too long shows itself: "123456789." ends
        // at 9, while a tenth digit makes the result 0, which the marker reader takes for no
        // number.
        while (end < text.size() && end <= md4cNumberDigits && text[end] >= u'0' && text[end] <= u'9')
            ++end;
        return end > md4cNumberDigits ? 0 : end;
    }
    // Steps by code point, since a number outside the Basic Multilingual Plane takes two units and
    // must not be split between its surrogates.
    while (end < text.size() && isNumberCharacter(codePointAt(text, end)))
        end += codePointAt(text, end).size();
    return end;
}

} // namespace

bool MarkdownLines::isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), isSpaceOrTab);
}

MarkdownLines::Indentation MarkdownLines::indentation(QStringView line, qsizetype from, qsizetype column)
{
    Indentation indentation {column, from};
    // A tab's width depends on the column where it starts: after a dash, at column 1, it adds 3
    // and reaches column 4. The index grows by one all the same, so columns must not be used to
    // slice.
    for (; indentation.end < line.size() && isSpaceOrTab(line[indentation.end]); ++indentation.end)
        indentation.columns += line[indentation.end] == u'\t' ? tabStop - indentation.columns % tabStop : 1;
    return indentation;
}

QStringView MarkdownLines::withoutIndentation(QStringView line)
{
    return line.sliced(indentation(line).end);
}

qsizetype MarkdownLines::prefixLength(QStringView text, QChar character)
{
    const auto end = std::find_if(text.begin(), text.end(), [character](QChar c) { return c != character; });
    return end - text.begin();
}

std::optional<MarkdownLines::Fence> MarkdownLines::fenceOpening(QStringView line)
{
    if (indentation(line).columns > maximumBlockIndentation)
        return std::nullopt;
    const QStringView text = withoutIndentation(line);
    if (text.isEmpty() || (text[0] != u'`' && text[0] != u'~'))
        return std::nullopt;
    const qsizetype run = prefixLength(text, text[0]);
    // A backtick later in the line rules out a backtick fence, as in "```a```", which is inline
    // code. Tildes have no such limit.
    if (run < 3 || (text[0] == u'`' && text.sliced(run).contains(u'`')))
        return std::nullopt;
    return Fence {text[0], run};
}

bool MarkdownLines::closesFence(QStringView line, const Fence& fence)
{
    const QStringView text = withoutIndentation(line);
    const qsizetype run = prefixLength(text, fence.character);
    const QStringView rest = text.sliced(run);
    return run >= fence.length && std::all_of(rest.begin(), rest.end(), [](QChar c) { return c == u' '; });
}

std::optional<MarkdownLines::Fence> MarkdownLines::fenceAfterEndedFence(QStringView line, const Fence& ended)
{
    const QStringView text = withoutIndentation(line);
    const qsizetype run = prefixLength(text, ended.character);
    if (closesFence(line, ended))
        return std::nullopt;
    // With a backtick fence of three ended, "`~~~" has a run of 1 and "~~~" opens after it, giving
    // backticks of length 3. White space between the run and the new fence rules it out, though
    // fenceOpening alone would accept up to three columns of it.
    const std::optional<Fence> opening = fenceOpening(text.sliced(run));
    if (!opening || (run > 0 && indentation(text.sliced(run)).end > 0))
        return std::nullopt;
    return run == 0 ? opening : Fence {ended.character, opening->length};
}

qsizetype MarkdownLines::listMarkerLength(QStringView text, MarkerCharacters characters)
{
    if (text.isEmpty())
        return 0;
    qsizetype length = 1;
    if (text[0] != u'-' && text[0] != u'*' && text[0] != u'+') {
        length = numberEnd(text, characters);
        if (length == 0 || length == text.size() || (text[length] != u'.' && text[length] != u')'))
            return 0;
        ++length;
    }
    // The two modes count differently: for "- [ ] a" this one returns 1, leaving the space out,
    // while the unicode mode returns 2, so that its caller finds the bracket right at that index.
    if (characters == MarkerCharacters::md4c)
        return length == text.size() || isSpaceOrTab(text[length]) ? length : 0;
    return length < text.size() && isWhitespaceCharacter(codePointAt(text, length)) ? length + 1 : 0;
}

std::optional<qsizetype> MarkdownLines::listItemContentColumn(QStringView line)
{
    const Indentation indent = indentation(line);
    const qsizetype length = listMarkerLength(line.sliced(indent.end));
    if (length == 0)
        return std::nullopt;
    const qsizetype end = indent.end + length;
    const qsizetype markerEnd = indent.columns + length;
    const Indentation gap = indentation(line, end, markerEnd);
    // Columns here count from the line's start, not from the marker. "1.  x" has its marker end at
    // 2 and its text at 4; with five spaces the gap exceeds four, so the text column is 3.
    return gap.end == line.size() || gap.columns - markerEnd > maximumMarkerGap ? markerEnd + 1 : gap.columns;
}

bool MarkdownLines::isThematicBreak(QStringView line)
{
    const QStringView text = withoutIndentation(line);
    if (indentation(line).columns > maximumBlockIndentation || text.isEmpty()
        || (text[0] != u'-' && text[0] != u'*' && text[0] != u'_'))
        return false;
    qsizetype marks = 0;
    for (const QChar c : text) {
        if (c == text[0])
            ++marks;
        else if (!isSpaceOrTab(c))
            return false;
    }
    return marks >= 3;
}

bool MarkdownLines::isAtxHeading(QStringView line)
{
    // Leading white space is not skipped, so an indented line gives level 0 and is no heading
    // unless the caller strips it first. Seven marks are none either.
    const qsizetype level = prefixLength(line, u'#');
    return level >= 1 && level <= 6 && (level == line.size() || isSpaceOrTab(line[level]));
}

bool MarkdownLines::mayBeDelimiterRow(QStringView line)
{
    bool pipe = false;
    bool dash = false;
    for (const QChar c : line) {
        if (c == u'|')
            pipe = true;
        else if (c == u'-')
            dash = true;
        else if (c != u':' && !isSpaceOrTab(c))
            return false;
    }
    return pipe && dash;
}

} // namespace tarnwick
